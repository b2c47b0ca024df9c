// The pages' one way to the native side: the host's page bridge, or the page-global desktop bridge.

export interface HostChannel {
  onmessage?: (message: unknown) => void;
}

export interface MorvastIpc {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  Channel: new (onmessage?: (message: unknown) => void) => HostChannel;
  label: string;
}

declare global {
  interface Window {
    __MORVAST_IPC__?: MorvastIpc;
    morvastDesktop?: Record<string, unknown>;
  }
}

export function hostBridge(): MorvastIpc | undefined {
  return window.__MORVAST_IPC__;
}

// Looked up anew at each call: the object may appear after the page script loaded.
export function desktopBridge(): Record<string, unknown> | undefined {
  return window.morvastDesktop;
}

export async function invokeCommand<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error("No host bridge");
  return (await bridge.invoke(name, args)) as T;
}

export function createChannel(onmessage: (message: unknown) => void): HostChannel {
  const bridge = hostBridge();
  if (!bridge) throw new Error("No host bridge");
  return new bridge.Channel(onmessage);
}
