import { pageUpdateLogic } from './page';

/**
 * The automatic update check the root layout arms in the "main" window, 15 s after it is ready;
 * returns the function that disarms it.
 */
export function scheduleAutoUpdateCheck(): () => void {
  return pageUpdateLogic().scheduleAutoUpdateCheck();
}
