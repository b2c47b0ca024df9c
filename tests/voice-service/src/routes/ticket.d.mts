// Types of the pair codes for the TypeScript tests.
export const pairCodes: readonly { code: string; pair: number; role: "host" | "guest" }[];
export const expiredPairCode: string;
export const blockedPairCode: string;
export function pairRoom(pair: number): string;
export const ticketActions: Record<string, (input: { store: unknown; body: Record<string, unknown> }) => Record<string, unknown>>;
