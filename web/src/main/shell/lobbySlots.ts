import type { LobbySlots } from "../lobby/slots";

/** What the other parts of the pages hand the demo lobby: each piece is added here once its part is in. */
export const lobbySlots: LobbySlots = {};
