// The numbers behind the room carousel's steps, drags and previews.

export const DRAG_START_PX = 6;
export const FLY_MS = 245;
export const SNAP_PREVIEW_MS = 240;
export const SNAP_CARD_MS = 270;
export const MAX_DOTS = 7;
export const FLY_EASING = "cubic-bezier(.3,.03,.55,1)";
export const PREVIEW_EASING = "cubic-bezier(.22,.72,.32,1)";
export const SNAP_EASING = "cubic-bezier(.2,.85,.3,1.14)";

export type Step = -1 | 1;

export function neighbour(index: number, step: number, count: number): number {
  return (((index + step) % count) + count) % count;
}

export interface Dots {
  start: number;
  count: number;
}

/** At most seven dots, in a window that keeps the current one inside it. */
export function dotsWindow(index: number, count: number): Dots {
  return { start: Math.min(Math.max(0, index - 3), Math.max(0, count - MAX_DOTS)), count: Math.min(MAX_DOTS, count) };
}

export function isDrag(dx: number): boolean {
  return Math.abs(dx) > DRAG_START_PX;
}

export function stepThreshold(cardWidth: number): number {
  return Math.max(48, 0.16 * cardWidth);
}

/** The step a released drag makes: a swipe to the left shows the next card. */
export function releaseStep(dx: number, cardWidth: number): Step | 0 {
  if (Math.abs(dx) <= stepThreshold(cardWidth)) return 0;
  return dx < 0 ? 1 : -1;
}

export function flyDistance(cardCentre: number, windowCentre: number, cardWidth: number): number {
  return Math.max(Math.abs(cardCentre - windowCentre) + 0.45 * cardWidth, 1.22 * cardWidth);
}

export function flyTransform(step: Step, distance: number): string {
  return `translateX(${-step * distance}px) rotate(${-14 * step}deg)`;
}

export interface DragPose {
  direction: Step;
  progress: number;
  transform: string;
}

export function dragPose(dx: number, cardWidth: number): DragPose {
  const turn = Math.min(12, Math.max(-12, (dx / cardWidth) * 14));
  return {
    direction: dx < 0 ? 1 : -1,
    progress: Math.min(0.94, Math.abs(dx) / cardWidth),
    transform: `translateX(${0.88 * dx}px) rotate(${turn}deg)`,
  };
}

export interface FlankShape {
  factor: number;
  scale: number;
  opacity: number;
  zIndex: number;
  entering: boolean;
}

/** The flank on the side of the step comes in; the other one recedes. */
export function flankShape(incoming: boolean, k: number): FlankShape {
  if (incoming) {
    return { factor: (1 - k) * (1 - 0.22 * k), scale: 0.84 + 0.16 * k, opacity: 0.5 + 0.5 * k, zIndex: 1, entering: k > 0.4 };
  }
  return { factor: 1 + 0.12 * k, scale: 0.84 - 0.08 * k, opacity: 0.5 - 0.28 * k, zIndex: 0, entering: false };
}

export function flankTransform(shape: FlankShape): string {
  return `translateX(calc(var(--offset) * ${shape.factor})) scale(${shape.scale})`;
}
