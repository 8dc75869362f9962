/**
 * An in-memory stand-in for the shell's bridge, for unit and browser tests.
 *
 * It answers commands from a table, records every call (events included, under their
 * "plugin:event|…" keys), can hold calls so a test releases them in any order, and lets a test
 * deliver events as the back end would. It implements the same contract as the shell (types.ts).
 */
import { BRIDGE_GLOBAL, type BridgeEvent, type BridgeEventHandler, type JorvabelBridge } from './types';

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

  private readonly answers = new Map<string, MockAnswer>();
  private readonly heldCommands = new Set<string>();
  private readonly pending: Pending[] = [];
  private readonly registrations = new Map<number, Registration>();
  private nextRegistration = 1;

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
   * Delivers an event to this page's listeners as the back end (or another window) would.
   * Returns how many handlers received it.
   */
  deliver(event: string, payload: unknown = null): number {
    let delivered = 0;
    for (const [id, registration] of [...this.registrations]) {
      if (registration.event !== event || !this.registrations.has(id)) continue;
      const message: BridgeEvent = { event, id, payload };
      registration.handler(message);
      delivered += 1;
    }
    return delivered;
  }

  invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const call: MockCall = { seq: this.calls.length, command, args: structuredCloneOrSelf(args) };
    this.calls.push(call);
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
            resolve(value);
          },
          reject: (error) => {
            if (entry.settled) return;
            entry.settled = true;
            reject(error);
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
    this.emitted.push({ event, payload });
    this.deliver(event, payload);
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
    if ('error' in outcome) throw outcome.error;
    return outcome.ok;
  }
}

function structuredCloneOrSelf(args: Record<string, unknown>): Record<string, unknown> {
  // Record the arguments as sent: a caller mutating its object afterwards must not rewrite the log.
  try {
    return structuredClone(args);
  } catch {
    return { ...args };
  }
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
