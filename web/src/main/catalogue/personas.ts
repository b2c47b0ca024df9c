import type { PortraitId } from "../../shared/avatar";
import { libraryOrder } from "./games";

/** The library of a persona whose games are hidden (the demo's hidden-library switch). */
export const NO_DATA = "no-data" as const;
export type Library = readonly number[] | typeof NO_DATA;

export type PersonaId = PortraitId;

export interface Persona {
  id: PersonaId;
  /** Russian display name; translated when read. */
  name: string;
  age: number;
  library: Library;
}

/** The persona the local user is in the demo; her record supplies the profile's defaults. */
export const OWN_PERSONA = "lera" satisfies PersonaId;

const COOP_SIX = [3241660, 1966720, 739630, 2881650, 1509960, 105600];

export const personas: Readonly<Record<PersonaId, Persona>> = {
  anya: { id: "anya", name: "Аня", age: 24, library: [...COOP_SIX, 413150, 322330, 648800] },
  max: { id: "max", name: "Макс", age: 27, library: [...COOP_SIX, 413150, 322330, 892970] },
  ilya: { id: "ilya", name: "Илья", age: 25, library: [...COOP_SIX, 648800, 892970, 730, 570] },
  lera: { id: "lera", name: "Лера", age: 23, library: libraryOrder },
  katya: { id: "katya", name: "Катя", age: 21, library: libraryOrder },
  sasha: { id: "sasha", name: "Саша", age: 28, library: [730, 570, 252490, 548430, 105600, 413150, 322330, 648800] },
};

/** The star rating the demo shows for each persona. */
export const demoRatings: Readonly<Record<PersonaId, number>> = {
  anya: 4.9,
  max: 4.5,
  ilya: 4.7,
  lera: 4.8,
  katya: 5,
  sasha: 4.3,
};

export { ratingText } from "./ratings";

/** Russian genitive of each name, used after "Нет у"; translated when read. */
export const personaGenitive: Readonly<Record<PersonaId, string>> = {
  anya: "Ани",
  max: "Макса",
  ilya: "Ильи",
  lera: "Леры",
  katya: "Кати",
  sasha: "Саши",
};

export type PurposeId = "teammate" | "company" | "friend" | "date" | "meet";

export interface Purpose {
  id: PurposeId;
  /** Russian label; translated when shown. */
  label: string;
  icon: string;
}

export const purposeCatalogue: readonly Purpose[] = [
  { id: "teammate", label: "Найти напарника", icon: "🎮" },
  { id: "company", label: "Найти компанию", icon: "🎉" },
  { id: "friend", label: "Найти друга", icon: "🤝" },
  { id: "date", label: "Найти пару", icon: "💞" },
  { id: "meet", label: "Знакомство", icon: "👋" },
];
