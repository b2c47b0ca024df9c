import type { ComponentChildren, RefObject } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { Camera, Trash2, X } from "lucide-preact";
import { translate } from "../i18n";
import { socialRequest, type ServiceAccess } from "../service/serviceClient";
import { errorText } from "../service/serviceErrors";
import { GROUP_PHOTO_SIDE, isShowablePicture, MESSAGE_PICTURE_SIDE } from "./imageHeader";
import { pictureStore } from "./pictureStore";
import { PICTURE_ACCEPT, prepareImage, WEBP_PREFIX } from "./prepareImage";

/** Where live pictures come from: the service's thread; absent in the demo. */
export interface RemoteReference {
  access: ServiceAccess;
  thread: number;
}

export interface PictureHandle {
  target: RefObject<HTMLElement | null>;
  /** Undefined while nothing is loaded for the current key; empty after a failure or without a picture. */
  url: string | undefined;
  reload: () => void;
}

const NEAR_MARGIN = "260px";

async function loadPicture(remote: RemoteReference | undefined, key: string, postId: number | undefined): Promise<string> {
  if (!remote) return pictureStore(key);
  const reply = await socialRequest(remote.access, "image", postId === undefined ? { thread: remote.thread } : { thread: remote.thread, id: postId });
  return typeof reply.photo === "string" ? reply.photo : "";
}

/** Loads a picture once its element comes near the visible area; once per key unless reloaded. */
export function useLazyPicture(remote: RemoteReference | undefined, key: string, postId?: number): PictureHandle {
  const target = useRef<HTMLElement>(null);
  const [visible, setVisible] = useState(false);
  const [reloads, setReloads] = useState(0);
  const [loaded, setLoaded] = useState<{ key: string; url: string } | undefined>(undefined);

  useEffect(() => {
    const element = target.current;
    if (visible || !element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setVisible(true);
          observer.disconnect();
        }
      },
      { rootMargin: NEAR_MARGIN },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [visible]);

  const access = remote?.access;
  const thread = remote?.thread;
  useEffect(() => {
    if (!visible) return;
    if (key === "") {
      setLoaded({ key, url: "" });
      return;
    }
    let current = true;
    const side = postId === undefined ? GROUP_PHOTO_SIDE : MESSAGE_PICTURE_SIDE;
    loadPicture(remote, key, postId).then(
      (text) => current && setLoaded({ key, url: isShowablePicture(text, side) ? WEBP_PREFIX + text : "" }),
      () => current && setLoaded({ key, url: "" }),
    );
    return () => {
      current = false;
    };
    // The remote reference is compared by what it names, not by the object.
  }, [visible, key, access, thread, postId, reloads]);

  return {
    target,
    url: loaded?.key === key ? loaded.url : undefined,
    reload: () => {
      setLoaded(undefined);
      setReloads((count) => count + 1);
    },
  };
}

/** A group's picture, or its fallback (icon or initial) until one has loaded. */
export function BadgeImage({ remote, pictureKey, fallback }: { remote?: RemoteReference; pictureKey: string; fallback: ComponentChildren }) {
  const picture = useLazyPicture(remote, pictureKey);
  return (
    <span class="badgeImage" ref={picture.target as RefObject<HTMLSpanElement>}>
      {picture.url ? <img src={picture.url} alt="" /> : fallback}
    </span>
  );
}

/** A hidden file field for pictures; emptied on every pick, so the same file can be picked again. */
export function PictureField({ field, label, pick }: { field: RefObject<HTMLInputElement | null>; label: string; pick: (file: File) => void }) {
  return (
    <input
      ref={field}
      type="file"
      hidden
      accept={PICTURE_ACCEPT}
      aria-label={label}
      onChange={(event) => {
        const input = event.currentTarget;
        const file = input.files?.[0];
        input.value = "";
        if (file) pick(file);
      }}
    />
  );
}

/** Changes or removes a group's photo; `change` gets the picture text, or the empty text to remove. */
export function GroupPhotoControl({
  change,
  hasPhoto,
  disabled = false,
  children,
}: {
  change: (photo: string) => Promise<void>;
  hasPhoto: boolean;
  /** Another action of the same group runs; a photo picked now would have nowhere to go. */
  disabled?: boolean;
  children: ComponentChildren;
}) {
  const field = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setMessage("");
    try {
      await work();
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const changeLabel = translate("Изменить фото группы");
  const deleteLabel = translate("Удалить фото группы");
  return (
    <>
      <button type="button" class="plain changeBadge" aria-label={changeLabel} title={changeLabel} disabled={busy || disabled} onClick={() => field.current?.click()}>
        {children}
        <Camera aria-hidden="true" />
      </button>
      <PictureField field={field} label={translate("Фото группы")} pick={(file) => void run(async () => change(await prepareImage(file, true)))} />
      {hasPhoto && (
        <button type="button" class="plain deleteBadge" aria-label={deleteLabel} title={deleteLabel} disabled={busy || disabled} onClick={() => void run(() => change(""))}>
          <Trash2 aria-hidden="true" />
        </button>
      )}
      {message && (
        <button type="button" class="toast" {...({ role: "alert" } as object)} onClick={() => setMessage("")}>
          {message}
          <X aria-hidden="true" />
        </button>
      )}
    </>
  );
}
