/**
 * The automatic update check the root layout starts in the "main" window. The update logic is
 * not part of the front end yet, so this starts nothing; it returns the function that stops it.
 */
export function scheduleAutoUpdateCheck(): () => void {
  return () => {};
}
