import type { PreviewCapability } from './types';

/** True when a clip is selected (its content type is known) and a preview provider exists. */
export function canPreview(capability: PreviewCapability | null | undefined, contentType: string | null | undefined): boolean {
  return contentType !== undefined && contentType !== null && !!capability && capability.provider !== 'unavailable';
}
