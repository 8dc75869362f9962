import type { HandleClientError } from '@sveltejs/kit';

/**
 * Every error the router catches goes to the console error log. An unknown path keeps the router's
 * own "Not found: <path>" text as its message, so the error view names the path; every other
 * error keeps the router's generic message.
 */
export const handleError: HandleClientError = ({ error, status }) => {
  console.error(error);
  if (status === 404 && error instanceof Error) return { message: error.message };
  return undefined;
};
