// Binds one voice session to the module's life: the shell's inputs flow into its store on every drawing
// (before the paint, so a change of tab redraws at once), page hide and the module's removal tear it down.
import { useEffect, useLayoutEffect, useState } from "preact/hooks";
import { outputSink, type OutputSink } from "../../main/audio/outputSink";
import { liveLogin, roomsRequest, voiceEndpoint } from "../../main/service/serviceClient";
import { readWelcomeRecord } from "../../main/welcome/welcomeRecord";
import { livekitMediaRoom } from "./mediaRoom";
import { postTicket } from "./ticket";
import type { SessionEdges, SessionInputs, VoiceMode } from "./sessionState";
import { VoiceSession } from "./voiceSession";

const browserEdges: SessionEdges<OutputSink> = {
  voiceEndpoint,
  liveLogin,
  roomsRequest,
  postTicket,
  createMediaRoom: livekitMediaRoom,
  createOutputSink: outputSink,
  welcome: readWelcomeRecord,
};

export type PageSession = VoiceSession<OutputSink>;

export function useVoiceSession(mode: VoiceMode, inputs: SessionInputs): PageSession {
  const [session] = useState(() => new VoiceSession(mode, browserEdges, inputs));
  const [, redraw] = useState(0);

  // Subscribed before the first paint, so a change made by the very first input already redraws.
  useLayoutEffect(() => session.subscribe(() => redraw((count) => count + 1)), [session]);

  useLayoutEffect(() => {
    session.update(inputs);
  });

  useEffect(() => {
    const hide = () => session.endSession();
    const devices = () => session.selectOutput();
    window.addEventListener("pagehide", hide);
    navigator.mediaDevices?.addEventListener?.("devicechange", devices);
    return () => {
      window.removeEventListener("pagehide", hide);
      navigator.mediaDevices?.removeEventListener?.("devicechange", devices);
      session.close();
    };
  }, [session]);

  return session;
}
