export * from './texts';
export * from './byte-size';
export * from './facts';
