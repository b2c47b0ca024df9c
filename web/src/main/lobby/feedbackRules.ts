export const REPORT_NOTE_LIMIT = 300;

export type ReportReasonId = "gender" | "identity" | "aggression" | "violence" | "harassment" | "spam" | "fraud";

export const reportReasons: readonly { id: ReportReasonId; text: string }[] = [
  { id: "gender", text: "Выдаёт себя за другой пол" },
  { id: "identity", text: "Чужое фото или личность" },
  { id: "aggression", text: "Агрессия и оскорбления" },
  { id: "violence", text: "Насилие или угрозы" },
  { id: "harassment", text: "Домогательства" },
  { id: "spam", text: "Спам" },
  { id: "fraud", text: "Мошенничество" },
];

export type FeedbackPayload =
  | { action: "rate"; stars: number }
  | { action: "report"; tags: ReportReasonId[]; note: string };

/** Answers true on success; false or a failure means the send failed. */
export type FeedbackSend = (payload: FeedbackPayload) => Promise<boolean>;

export interface FeedbackState {
  rating: number;
  formOpen: boolean;
  tags: ReportReasonId[];
  note: string;
  status: string;
  sending: boolean;
}

export const freshFeedback: FeedbackState = { rating: 0, formOpen: false, tags: [], note: "", status: "", sending: false };

/** Ticking appends the reason, unticking removes it: the order sent is the order of choosing. */
export function tickReason(tags: readonly ReportReasonId[], id: ReportReasonId, on: boolean): ReportReasonId[] {
  const without = tags.filter((tag) => tag !== id);
  return on ? [...without, id] : without;
}

export const SEND_FAILED = "Не удалось отправить. Проверьте связь и участие в звонке.";

/** The state once a send has ended; a failure keeps the rating, the reasons and the note. */
export function afterSend(state: FeedbackState, payload: FeedbackPayload, succeeded: boolean, demo: boolean): FeedbackState {
  const done = { ...state, sending: false };
  if (!succeeded) return { ...done, status: SEND_FAILED };
  if (payload.action === "rate") {
    return { ...done, rating: payload.stars, status: demo ? "Демо · оценка на время просмотра" : "Оценка сохранена" };
  }
  return {
    ...done,
    formOpen: false,
    note: "",
    tags: [],
    status: demo ? "Демо · жалоба не отправлена" : "Жалоба отправлена модератору",
  };
}

/** Runs the send action (none in the demo, which always succeeds) and reads its answer. */
export async function runSend(send: FeedbackSend | undefined, payload: FeedbackPayload): Promise<boolean> {
  if (!send) return true;
  try {
    return (await send(payload)) === true;
  } catch {
    return false;
  }
}
