import { useEffect, useRef, useState } from "preact/hooks";
import { translate } from "../../main/i18n";
import { DirectCalls, type DirectCallDeps, type DirectCallState } from "./directCalls";

export interface DirectCallsInput {
  /** Sends one ring action without a grant; absent while there is no service access. */
  request: DirectCallDeps["request"] | undefined;
  /** The session is logged in and idle. */
  enabled: boolean;
  accept: (directId: string) => void;
  message: (text: string) => void;
  failureText: (error: unknown) => string;
}

export interface DirectCallsView {
  dial: (person: string) => void;
  answer: () => void;
  hangup: () => void;
  state: DirectCallState;
  /** True while a ring is shown. */
  busy: boolean;
}

/** One controller for the life of the view; its inputs are read afresh on every render. */
export function useDirectCalls(input: DirectCallsInput): DirectCallsView {
  const latest = useRef(input);
  latest.current = input;
  const [state, setState] = useState<DirectCallState>({ ring: undefined, acting: false });
  const [calls] = useState(
    () =>
      new DirectCalls({
        request: (action, body) => {
          const request = latest.current.request;
          return request ? request(action, body) : Promise.reject(new Error("No service access"));
        },
        accept: (id) => latest.current.accept(id),
        message: (text) => latest.current.message(text),
        failureText: (error) => latest.current.failureText(error),
        translate,
        changed: setState,
      }),
  );
  const active = input.request !== undefined && input.enabled;

  useEffect(() => {
    calls.setActive(active);
  }, [calls, active]);

  useEffect(() => {
    const hidden = () => calls.pageHidden();
    window.addEventListener("pagehide", hidden);
    return () => {
      window.removeEventListener("pagehide", hidden);
      calls.dispose();
    };
  }, [calls]);

  return {
    dial: (person) => calls.dial(person),
    answer: () => calls.answer(),
    hangup: () => calls.hangup(),
    state,
    busy: state.ring !== undefined,
  };
}
