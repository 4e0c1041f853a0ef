import type { ButtonHTMLAttributes } from "react";
import { cx } from "./cx";

type ButtonVariant = "ghost" | "solid" | "outline";
type ButtonSize = "md" | "sm";

// Any other attribute of a button (title, aria-*, form ...) passes through.
export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  type?: "button" | "submit" | "reset";
}

const VARIANTS: Record<ButtonVariant, string> = {
  solid: "bg-acc text-on-acc hover:enabled:brightness-110",
  outline: "border text-ink hover:enabled:bg-panel-2",
  ghost: "text-ink-dim hover:enabled:bg-panel-2 hover:enabled:text-ink",
};

const SIZES: Record<ButtonSize, string> = {
  sm: "px-3 py-1 text-sm",
  md: "px-4 py-2 text-base",
};

export function Button({
  variant = "ghost",
  size = "md",
  type = "button",
  className,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={cx(
        "inline-flex items-center justify-center gap-2 rounded-md font-medium",
        "cursor-pointer transition-colors duration-(--zf-dur-fast)",
        "disabled:cursor-not-allowed disabled:opacity-50",
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      {...rest}
    >
      {children}
    </button>
  );
}
