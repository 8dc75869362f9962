/** The page's one update logic, over the shell's ports; made on first use. */
import { createUpdateLogic, type UpdateLogic } from './logic';
import { shellUpdatePorts } from './ports';

let instance: UpdateLogic | null = null;

export function pageUpdateLogic(): UpdateLogic {
  instance ??= createUpdateLogic(shellUpdatePorts());
  return instance;
}
