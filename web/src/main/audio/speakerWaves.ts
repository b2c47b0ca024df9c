/** A speaker's wave: volume, pulse, body and air, each 0..1. */
export type Wave = readonly [number, number, number, number];

/** Who is speaking now, by speaker id ("self" for the user); each meter writes its own entry whole. */
export const speakerWaves = new Map<string, Wave>();
