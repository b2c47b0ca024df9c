import { useRingTone } from "../../main/audio/roomSounds";
import { RingDialog, type Ring } from "../../main/messaging/ringDialog";
import { useAttention } from "./useAttention";

export interface LiveRingDialogProps {
  ring: Ring;
  cancel: () => void;
  answer: () => void;
}

/** A ring of a live direct call: an incoming one rings and asks for the user's attention until it stops. */
export function LiveRingDialog({ ring, cancel, answer }: LiveRingDialogProps) {
  useRingTone(ring.incoming);
  useAttention(ring.incoming);
  return <RingDialog ring={ring} cancel={cancel} answer={answer} />;
}
