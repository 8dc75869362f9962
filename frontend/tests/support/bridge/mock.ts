/**
 * An in-memory stand-in for the shell's bridge, for unit and browser tests.
 *
 * It answers commands from a table, records every call (events included, under their
 * "plugin:event|…" keys), can hold calls so a test releases them in any order, and lets a test
 * deliver events as the back end would. It is as strict as the shell (docs/bridge.md): shell
 * commands are checked against the window's grants, every call gets its own copy of its answer,
 * and events reach the handlers as separate tasks, a throwing handler not stopping the others.
 */
// Relative paths, not $lib: the browser runner bundles this file with esbuild, outside SvelteKit.
import { BRIDGE_GLOBAL, type BridgeEvent, type BridgeEventHandler, type JorvabelBridge } from '../../../src/lib/bridge/types';
import grants from './grants.json';

/** A settled answer: the command resolves with `ok` or rejects with `error`. */
export type MockOutcome = { ok: unknown } | { error: unknown };

/** A computed answer; it sees the arguments and may be asynchronous. */
export type MockResponder = (args: Record<string, unknown>, call: MockCall) => MockOutcome | Promise<MockOutcome>;

export type MockAnswer = MockOutcome | MockResponder;

export interface MockCall {
  /** Order of the call among all calls to this bridge, from 0. */
  seq: number;
  command: string;
  args: Record<string, unknown>;
}

/** A call that waits for the test: release it with the table's answer, or settle it directly. */
export interface HeldCall extends MockCall {
  release(): Promise<void>;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export interface MockBridgeOptions {
  windowLabel?: string;
  answers?: Record<string, MockAnswer>;
  /** Commands whose calls are held from the start. */
  hold?: string[];
}

export const LISTEN_COMMAND = 'plugin:event|listen';
export const UNLISTEN_COMMAND = 'plugin:event|unlisten';
export const EMIT_COMMAND = 'plugin:event|emit';

const EVENT_COMMANDS = new Set([LISTEN_COMMAND, UNLISTEN_COMMAND, EMIT_COMMAND]);

/**
 * The shell's grants for the plug-in commands the pages use, by window label (docs/bridge.md),
 * from grants.json; the unit test tests/unit/config/mock_grants_test.cpp checks every entry of
 * that file against the shell's own table. A "plugin:" key not listed is granted to no window.
 * The program's own commands are not subject to grants.
 */
export const COMMAND_GRANTS: Readonly<Record<string, readonly string[]>> = grants;

/** The shell's refusal of a command the window is not granted. */
export function notAllowedText(command: string): string {
  return `Command ${command} not allowed by ACL`;
}

function isGranted(command: string, windowLabel: string): boolean {
  if (!command.startsWith('plugin:')) return true;
  return Object.hasOwn(COMMAND_GRANTS, command) && COMMAND_GRANTS[command].includes(windowLabel);
}

interface Registration {
  event: string;
  handler: BridgeEventHandler;
}

interface Pending {
  held: HeldCall;
  settled: boolean;
}

export class MockBridge implements JorvabelBridge {
  windowLabel: string;
  readonly calls: MockCall[] = [];
  /** Events the page emitted, in order. */
  readonly emitted: { event: string; payload: unknown }[] = [];
  /** Errors thrown by the page's event handlers; delivery to the other handlers went on. */
  readonly handlerErrors: unknown[] = [];
  /** Carries the page's emits to the other windows of a test (the browser runner's pages). */
  onEmit: ((event: string, payload: unknown) => void) | null = null;

  private readonly answers = new Map<string, MockAnswer>();
  private readonly heldCommands = new Set<string>();
  private readonly pending: Pending[] = [];
  private readonly registrations = new Map<number, Registration>();
  private nextRegistration = 1;
  /** The end of the last queued delivery: events are delivered one task each, in order. */
  private deliveries: Promise<void> = Promise.resolve();

  constructor(options: MockBridgeOptions = {}) {
    this.windowLabel = options.windowLabel ?? 'main';
    for (const [command, answer] of Object.entries(options.answers ?? {})) this.answers.set(command, answer);
    for (const command of options.hold ?? []) this.heldCommands.add(command);
  }

  /** Sets the answer for later calls (and for held calls released later). */
  setAnswer(command: string, answer: MockAnswer): this {
    this.answers.set(command, answer);
    return this;
  }

  resolveWith(command: string, value: unknown): this {
    return this.setAnswer(command, { ok: value });
  }

  rejectWith(command: string, error: unknown): this {
    return this.setAnswer(command, { error });
  }

  /** Holds every later call of the command until the test settles it. */
  hold(command: string): this {
    this.heldCommands.add(command);
    return this;
  }

  /** Stops holding the command; calls already held stay held. */
  unhold(command: string): this {
    this.heldCommands.delete(command);
    return this;
  }

  /** Held calls not settled yet, oldest first, optionally of one command. */
  held(command?: string): HeldCall[] {
    return this.pending
      .filter((entry) => !entry.settled && (command === undefined || entry.held.command === command))
      .map((entry) => entry.held);
  }

  callsTo(command: string): MockCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  /** Number of live listener registrations, optionally for one event. */
  listenerCount(event?: string): number {
    let count = 0;
    for (const registration of this.registrations.values()) {
      if (event === undefined || registration.event === event) count += 1;
    }
    return count;
  }

  /**
   * Delivers an event to this page's listeners as the back end (or another window) would: in a
   * task of its own, after the events sent before it, to every registration live at that moment.
   * Resolves with how many handlers received it once they have run.
   */
  deliver(event: string, payload: unknown = null): Promise<number> {
    const delivery = this.deliveries.then(
      () =>
        new Promise<number>((resolve) => {
          globalThis.setTimeout(() => resolve(this.dispatch(event, payload)), 0);
        })
    );
    this.deliveries = delivery.then(() => undefined);
    return delivery;
  }

  /** Resolves when every event queued so far has been delivered. */
  flushEvents(): Promise<void> {
    return this.deliveries;
  }

  private dispatch(event: string, payload: unknown): number {
    let delivered = 0;
    for (const [id, registration] of [...this.registrations]) {
      if (registration.event !== event || !this.registrations.has(id)) continue;
      const message: BridgeEvent = { event, id, payload: copyOf(payload) };
      delivered += 1;
      try {
        registration.handler(message);
      } catch (error) {
        // As in the shell, one handler's exception is reported and the others still run.
        this.handlerErrors.push(error);
        const report = (globalThis as { reportError?: (error: unknown) => void }).reportError;
        if (typeof report === 'function') report(error);
      }
    }
    return delivered;
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const call: MockCall = { seq: this.calls.length, command, args: asSent(args) };
    this.calls.push(call);
    if (!isGranted(command, this.windowLabel)) return Promise.reject(notAllowedText(command));
    if (!this.heldCommands.has(command)) return this.answer(call);

    return new Promise((resolve, reject) => {
      const entry: Pending = {
        settled: false,
        held: {
          ...call,
          release: async () => {
            if (entry.settled) return;
            entry.settled = true;
            await this.answer(call).then(resolve, reject);
          },
          resolve: (value) => {
            if (entry.settled) return;
            entry.settled = true;
            resolve(copyOf(value));
          },
          reject: (error) => {
            if (entry.settled) return;
            entry.settled = true;
            reject(copyOf(error));
          }
        }
      };
      this.pending.push(entry);
    });
  }

  async listen(event: string, handler: BridgeEventHandler): Promise<number> {
    await this.invoke(LISTEN_COMMAND, { event });
    const id = this.nextRegistration++;
    this.registrations.set(id, { event, handler });
    return id;
  }

  async unlisten(event: string, id: number): Promise<void> {
    await this.invoke(UNLISTEN_COMMAND, { event, eventId: id });
    this.registrations.delete(id);
  }

  async emit(event: string, payload: unknown = null): Promise<void> {
    await this.invoke(EMIT_COMMAND, { event, payload });
    this.emitted.push({ event, payload: copyOf(payload) });
    // Sent to every window, this one included; it arrives later, as a task of its own.
    void this.deliver(event, payload);
    this.onEmit?.(event, copyOf(payload));
  }

  private async answer(call: MockCall): Promise<unknown> {
    const answer = this.answers.get(call.command);
    let outcome: MockOutcome;
    if (answer === undefined) {
      // The event commands succeed unless a test says otherwise; anything else must be declared,
      // so a test never passes on an answer it did not mean to give.
      outcome = EVENT_COMMANDS.has(call.command)
        ? { ok: null }
        : { error: `mock bridge: no answer for command "${call.command}"` };
    } else if (typeof answer === 'function') {
      outcome = await answer(call.args, call);
    } else {
      outcome = answer;
    }
    // Each call decodes its own answer in the shell, so no two calls share an object.
    if ('error' in outcome) throw copyOf(outcome.error);
    return copyOf(outcome.ok);
  }
}

/** A deep copy, as a value that crossed the bridge would be. */
function copyOf<T>(value: T): T {
  return value === undefined ? value : structuredClone(value);
}

/**
 * The arguments as the shell receives them: encoded as JSON, so a caller mutating its object
 * afterwards cannot rewrite the log, and a value JSON cannot carry shows up as the shell sees it.
 */
function asSent(args: Record<string, unknown>): Record<string, unknown> {
  return JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
}

/** Creates a mock bridge and installs it where the shell would put the real one. */
export function installMockBridge(options: MockBridgeOptions = {}): MockBridge {
  const bridge = new MockBridge(options);
  (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL] = bridge;
  return bridge;
}

/** Removes whatever bridge is installed (tests of the "outside the shell" paths). */
export function removeBridge(): void {
  delete (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL];
}
