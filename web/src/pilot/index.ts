// Entry of the voice module, loaded on demand by the main page.
import { Room, type RoomOptions } from "livekit-client";
import "./pilot.css";

const roomOptions: RoomOptions = { adaptiveStream: true, dynacast: true };

export function createRoom(): Room {
  return new Room(roomOptions);
}
