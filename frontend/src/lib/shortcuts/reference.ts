/** The keyboard controls the shortcuts category lists for reference, in the wire notation of chords.ts. */

export interface ReferenceRow {
  /** Catalogue key of the name; the description's key appends "Desc". */
  name: string;
  /** Alternative chords or keys. */
  alternatives: string[];
}

export interface ReferenceGroup {
  /** Catalogue key of the heading; the section's id is "shortcut-" and this key. */
  key: string;
  rows: ReferenceRow[];
}

const row = (name: string, ...alternatives: string[]): ReferenceRow => ({ name, alternatives });

export const SHORTCUT_REFERENCE: readonly ReferenceGroup[] = [
  {
    key: 'shortcut.group.panel',
    rows: [
      row('shortcut.search', 'Command+F', '/'),
      row('shortcut.openSettings', 'Command+,'),
      row('shortcut.itemActions', 'Command+K'),
      row('shortcut.menuNavigation', 'ArrowUp', 'ArrowDown', 'Home', 'End'),
      row('shortcut.backLayers', 'Escape'),
      row('shortcut.closePanel', 'Command+W')
    ]
  },
  {
    key: 'shortcut.group.list',
    rows: [
      row('shortcut.moveSelection', 'ArrowUp', 'ArrowDown'),
      row('shortcut.firstLast', 'Home', 'End'),
      row('shortcut.pages', 'ArrowLeft', 'PageUp', 'ArrowRight', 'PageDown'),
      row('shortcut.visible', '1', '\u2026', '0'),
      row('shortcut.paste', 'Enter'),
      row('shortcut.pastePlain', 'Shift+Enter'),
      row('shortcut.open', 'Space'),
      row('shortcut.copyPlain', 'Command+Shift+C'),
      row('shortcut.remove', 'Command+Backspace'),
      row('shortcut.switchFile', 'Command+ArrowLeft', 'Command+ArrowRight')
    ]
  },
  {
    key: 'shortcut.group.files',
    rows: [row('shortcut.previousNextFile', 'ArrowLeft', 'ArrowRight'), row('shortcut.firstLastFile', 'Home', 'End')]
  },
  {
    key: 'shortcut.group.settings',
    rows: [
      row('shortcut.switchCategory', 'ArrowUp', 'ArrowDown', 'Home', 'End'),
      row('shortcut.enterDetail', 'ArrowRight', 'Tab'),
      row('shortcut.returnCategory', 'ArrowLeft'),
      row('shortcut.returnHistory', 'Escape')
    ]
  }
];
