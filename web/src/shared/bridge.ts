// The pages' one way to the native side. Each call picks its route anew: the page-global desktop
// bridge when it exists, else the host's page bridge, else the plain-browser substitute if any.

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

// Resolves with the command's value; rejects with its error text, or with an Error when the page
// runs without the host.
export async function invokeCommand<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error(`No host bridge for ${name}`);
  try {
    return (await bridge.invoke(name, args)) as T;
  } catch (error: unknown) {
    throw typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
  }
}

export function createChannel(onmessage: (message: unknown) => void): HostChannel {
  const bridge = hostBridge();
  if (!bridge) throw new Error("No host bridge");
  return new bridge.Channel(onmessage);
}

// How one page call reaches its command.
export interface CommandRoute<T> {
  command: string;
  args?: Record<string, unknown>;
  // The desktop bridge's method for this role and its arguments in the command's order.
  desktop?: {
    method: string;
    args?: readonly unknown[];
    // A null or missing answer falls through to the host route.
    fallThroughOnNull?: boolean;
  };
  // What the page does without either bridge; without one, the host call is attempted and fails.
  browser?: () => T | Promise<T>;
}

export async function callCommand<T>(route: CommandRoute<T>): Promise<T> {
  const desktop = desktopBridge();
  const method = route.desktop && desktop?.[route.desktop.method];
  if (route.desktop && typeof method === "function") {
    const answer: unknown = await method.apply(desktop, route.desktop.args ?? []);
    if (!(route.desktop.fallThroughOnNull && answer == null)) return answer as T;
  }
  if (!hostBridge() && route.browser) return route.browser();
  return invokeCommand<T>(route.command, route.args);
}
