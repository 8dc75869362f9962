/**
 * What the permission rows do, without their markup: the automatic-paste status (asked for when
 * the rows become active, when the window gets the focus, and on request), opening the
 * permission guide, and the restart that a granted permission needs. Commands, the event source,
 * the document's visibility, local storage and the restart are injected.
 */
import type { MessageKey } from '$lib/i18n';
import { errorText, type AutoPastePermissionStatus, type InjectionPermission, type PermissionKind, type Unlisten } from '$lib/ipc';

/** Where the main page goes after the restart; stored under PERMISSION_RESTART_KEY. */
export type RestartReturn = 'settings' | 'onboarding' | 'quick_start';
export const PERMISSION_RESTART_KEY = 'permission-restart-return';

export interface RowsCommands {
  getStatus(): Promise<AutoPastePermissionStatus>;
  openGuide(kind: PermissionKind): Promise<unknown>;
  /** The shell's process restart: the program ends and starts again. */
  restart(): Promise<unknown>;
  /** Registers for "permission_restart_requested". */
  listenRestartRequested(handler: () => void): Promise<Unlisten>;
}

export interface RowsStorage {
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface RowsHost {
  returnTo(): RestartReturn;
  beforeRestart(): Promise<boolean>;
  onerror(text: string): void;
}

export interface RowsOptions {
  commands: RowsCommands;
  storage: RowsStorage;
  visibilityState(): string;
  host: RowsHost;
}

export type ActionLook = 'primary' | 'plain' | 'ready';
export type ActionClick = 'restart' | 'refresh' | 'open-accessibility';

export interface RowAction {
  label: MessageKey;
  look: ActionLook;
  click: ActionClick;
}

/** The automatic-paste action button: the first row that holds decides. */
export function rowAction(state: { awaitingRestart: boolean; failed: boolean; status: InjectionPermission | 'unknown'; checking: boolean }): RowAction {
  if (state.awaitingRestart) return { label: 'permission.restart', look: 'primary', click: 'restart' };
  if (state.failed) return { label: 'settings.permissionRetry', look: 'plain', click: 'refresh' };
  if (state.status === 'ready') return { label: 'settings.permissionReady', look: 'ready', click: 'open-accessibility' };
  if (state.status === 'unknown' && state.checking) return { label: 'settings.permissionChecking', look: 'plain', click: 'open-accessibility' };
  return { label: 'settings.permissionGrant', look: 'plain', click: 'open-accessibility' };
}

export class PermissionRowsController {
  status = $state<InjectionPermission | 'unknown'>('unknown');
  checking = $state(false);
  failed = $state(false);
  awaitingRestart = $state(false);
  restarting = $state(false);

  readonly #options: RowsOptions;
  #active = false;
  #wasActive = false;
  #focusServed = false;
  #generation = 0;
  #disposed = false;
  #unlisten: Unlisten | null = null;

  constructor(options: RowsOptions) {
    this.#options = options;
  }

  get action(): RowAction {
    return rowAction(this);
  }

  /** Starts listening for the guide window's restart request. */
  mount(): void {
    this.#options.commands
      .listenRestartRequested(() => void this.restartRequested())
      .then((unlisten) => {
        if (this.#disposed) void unlisten();
        else this.#unlisten = unlisten;
      })
      .catch(() => {
        // Without the registration only the guide window's restart button goes unheard; the
        // rows' own button still restarts.
      });
  }

  dispose(): void {
    this.#disposed = true;
    this.#generation += 1;
    if (this.#unlisten) void this.#unlisten();
    this.#unlisten = null;
  }

  /**
   * The host's inputs, at mount and after every change. Answers true when the action button
   * should take the focus now (once in the rows' life).
   */
  inputs(active: boolean, focusRequested: boolean, buttonExists: boolean): boolean {
    this.#active = active;
    if (active && !this.#wasActive) void this.refreshStatus();
    if (!active && this.#wasActive) {
      this.#generation += 1;
      this.checking = false;
    }
    this.#wasActive = active;
    if (active && focusRequested && !this.#focusServed && buttonExists) {
      this.#focusServed = true;
      return true;
    }
    return false;
  }

  async refreshStatus(): Promise<void> {
    if (!this.#active || this.checking || this.#disposed || this.#options.visibilityState() === 'hidden') return;
    const token = ++this.#generation;
    this.checking = true;
    const current = () => this.#active && !this.#disposed && token === this.#generation;
    try {
      const answer = await this.#options.commands.getStatus();
      if (current()) {
        this.status = answer.status;
        this.failed = false;
        this.#options.host.onerror('');
      }
    } catch (error) {
      if (current()) {
        this.failed = true;
        this.#options.host.onerror(errorText(error));
      }
    } finally {
      if (token === this.#generation) this.checking = false;
    }
  }

  async openGuide(kind: PermissionKind): Promise<void> {
    try {
      await this.#options.commands.openGuide(kind);
    } catch (error) {
      this.#options.host.onerror(errorText(error));
      return;
    }
    if (kind === 'accessibility' && this.status !== 'ready' && !this.#disposed) this.awaitingRestart = true;
  }

  async restartProgram(): Promise<void> {
    if (this.restarting) return;
    this.restarting = true;
    const { storage, host, commands } = this.#options;
    try {
      if (!(await host.beforeRestart())) {
        this.restarting = false;
        return;
      }
      storage.setItem(PERMISSION_RESTART_KEY, host.returnTo());
      await commands.restart();
    } catch (error) {
      try {
        storage.removeItem(PERMISSION_RESTART_KEY);
      } catch {
        // Storage that cannot be written holds no key to take back.
      }
      this.restarting = false;
      host.onerror(errorText(error));
    }
  }

  /** "permission_restart_requested": only rows that are shown and waiting restart. */
  restartRequested(): Promise<void> {
    if (!this.#active || !this.awaitingRestart || this.#disposed) return Promise.resolve();
    return this.restartProgram();
  }

  windowFocused(): Promise<void> {
    return this.refreshStatus();
  }

  /** The action button was pressed. */
  runAction(): Promise<void> {
    switch (this.action.click) {
      case 'restart':
        return this.restartProgram();
      case 'refresh':
        return this.refreshStatus();
      default:
        return this.openGuide('accessibility');
    }
  }
}
