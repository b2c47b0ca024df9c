import { Lock, Phone, PhoneOff } from "lucide-preact";
import { avatarUrl, initialAvatar } from "../../shared/avatar";
import { translate } from "../i18n";
import { ModalDialog } from "../components/modalDialog";

export interface Ring {
  id: string;
  name: string;
  incoming: boolean;
  accepted: boolean;
}

export interface RingDialogProps {
  ring: Ring;
  cancel: () => void;
  answer?: () => void;
  demo?: boolean;
}

/** The dialog of a ringing direct call: incoming with answer and decline, outgoing with cancel. */
export function RingDialog({ ring, cancel, answer, demo = false }: RingDialogProps) {
  const picture = demo ? avatarUrl(ring.id) : undefined;
  return (
    <ModalDialog title={translate(ring.incoming ? "Входящий звонок" : "Вызываем…")} width="ringing" close={cancel}>
      <div class="ringPanel">
        <div class="ringFace">{picture ? <img src={picture} alt="" /> : initialAvatar(ring.name)}</div>
        <h3>{ring.name}</h3>
        <p>
          <Lock aria-hidden="true" />
          {translate("Личный звонок")}
          {demo && ` · ${translate("Демо")}`}
        </p>
        <div class="ringButtons">
          <button type="button" class="coral" onClick={cancel}>
            <PhoneOff aria-hidden="true" />
            {translate(ring.incoming ? "Отклонить" : "Отменить")}
          </button>
          {ring.incoming && answer && (
            <button type="button" class="answerCall" onClick={answer}>
              <Phone aria-hidden="true" />
              {translate("Ответить")}
            </button>
          )}
        </div>
      </div>
    </ModalDialog>
  );
}
