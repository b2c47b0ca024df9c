import { Flag, Star } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { translate } from "../i18n";
import {
  REPORT_NOTE_LIMIT,
  afterSend,
  freshFeedback,
  reportReasons,
  runSend,
  tickReason,
  type FeedbackPayload,
  type FeedbackSend,
} from "./feedbackRules";

/** Rate the conversation or report the person; in the demo nothing is sent. */
export function FeedbackPanel({ send }: { send?: FeedbackSend }) {
  const [state, setState] = useState(freshFeedback);
  // The panel lives only as long as its popover; a send ending after that changes nothing.
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const submit = async (payload: FeedbackPayload) => {
    setState((old) => ({ ...old, sending: true, status: "" }));
    const ok = await runSend(send, payload);
    if (alive.current) setState((old) => afterSend(old, payload, ok, send === undefined));
  };

  return (
    <div class="feedback">
      <b>{translate("Оцените общение")}</b>
      {!send && <small>{translate("Демо · оценки и жалобы не отправляются")}</small>}
      <div class="stars">
        {[1, 2, 3, 4, 5].map((stars) => (
          <button
            key={stars}
            type="button"
            class="plain"
            aria-label={`${translate("Оценка")} ${stars} ${translate("из 5")}`}
            aria-pressed={state.rating === stars}
            disabled={state.sending}
            onClick={() => void submit({ action: "rate", stars })}
          >
            <Star aria-hidden="true" fill={stars <= state.rating ? "currentColor" : "none"} />
          </button>
        ))}
      </div>
      <button
        type="button"
        class={state.formOpen ? undefined : "reportAction"}
        disabled={state.sending}
        aria-expanded={state.formOpen}
        onClick={() => setState((old) => ({ ...old, formOpen: !old.formOpen, status: "" }))}
      >
        <Flag aria-hidden="true" />
        {translate(state.formOpen ? "Отменить жалобу" : "Пожаловаться")}
      </button>
      {state.formOpen && (
        <form
          class="stack"
          onSubmit={(event) => {
            event.preventDefault();
            if (state.tags.length > 0) void submit({ action: "report", tags: state.tags, note: state.note });
          }}
        >
          <span>{translate("Что произошло?")}</span>
          {reportReasons.map((reason) => (
            <label key={reason.id} class="check">
              <input
                type="checkbox"
                checked={state.tags.includes(reason.id)}
                onChange={(event) => {
                  const on = event.currentTarget.checked;
                  setState((old) => ({ ...old, tags: tickReason(old.tags, reason.id, on) }));
                }}
              />
              {translate(reason.text)}
            </label>
          ))}
          <textarea
            maxLength={REPORT_NOTE_LIMIT}
            placeholder={translate("Подробности (необязательно)")}
            value={state.note}
            onInput={(event) => {
              const note = event.currentTarget.value.slice(0, REPORT_NOTE_LIMIT);
              setState((old) => ({ ...old, note }));
            }}
          />
          <button type="submit" class="yellow" disabled={state.tags.length === 0 || state.sending}>
            {translate("Отправить жалобу")}
          </button>
        </form>
      )}
      {state.status && (
        <small role="status">{translate(state.status)}</small>
      )}
    </div>
  );
}
