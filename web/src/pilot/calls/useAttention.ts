import { useEffect } from "preact/hooks";
import { requestWindowAction, type WindowAction } from "../../main/platform/windowAction";

/** Asks for the user's attention while `wanted`, and takes the request back when it ends or the view goes. */
export function useAttention(wanted: boolean, request: (action: WindowAction) => Promise<boolean> = requestWindowAction): void {
  useEffect(() => {
    if (!wanted) return undefined;
    request("attention").catch(() => {});
    return () => {
      request("clear").catch(() => {});
    };
  }, [wanted, request]);
}
