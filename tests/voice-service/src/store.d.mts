export const seededPlayers: readonly { id: string; code: string; name: string; joined?: boolean; blocked?: boolean }[];
