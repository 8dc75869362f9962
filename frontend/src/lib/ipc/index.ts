export * from './types';
export * from './commands';
export * from './shell';
export * from './events';
export * from './errors';
export * from './capability';
export { buildHistoryRequest, DEFAULT_PAGE_SIZE } from './history-request';
export { isInsideShell, currentWindowLabel, testFeedOrigin, OUTSIDE_SHELL_ERROR } from './invoke';
