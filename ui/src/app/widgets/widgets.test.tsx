import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Badge, Button, EmptyState, ErrorState, MissingValue, Panel, Spinner } from "@/app/widgets";

describe("Spinner", () => {
  it("is a status named by its label", () => {
    render(<Spinner />);
    expect(screen.getByRole("status", { name: "加载中" })).toHaveTextContent("加载中");
  });

  it("shows the icon alone for an empty label", () => {
    render(<Spinner label="" />);
    expect(screen.getByRole("status")).toHaveTextContent("");
  });
});

describe("Button", () => {
  it("is a plain button by default and calls onClick", async () => {
    const onClick = vi.fn();
    render(<Button onClick={onClick}>刷新</Button>);
    const button = screen.getByRole("button", { name: "刷新" });
    expect(button).toHaveAttribute("type", "button");
    await userEvent.setup().click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("ignores clicks when disabled", async () => {
    const onClick = vi.fn();
    render(
      <Button variant="solid" size="sm" disabled onClick={onClick}>
        安装
      </Button>,
    );
    const button = screen.getByRole("button", { name: "安装" });
    expect(button).toBeDisabled();
    await userEvent.setup().click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
});

describe("ErrorState", () => {
  it("shows the title, code and detail, and retries", async () => {
    const onRetry = vi.fn();
    render(<ErrorState code="steam_root_not_found" detail={"第一行\n\n第二行"} onRetry={onRetry} />);
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("出错了");
    expect(screen.getByText("steam_root_not_found")).toBeInTheDocument();
    expect(screen.getByText(/第一行/).textContent).toBe("第一行\n\n第二行");
    await userEvent.setup().click(screen.getByRole("button", { name: "重试" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });

  it("leaves out what it is not given", () => {
    render(<ErrorState />);
    expect(screen.getByRole("alert")).toHaveTextContent(/^出错了$/);
    expect(screen.queryByRole("button")).not.toBeInTheDocument();
  });
});

describe("EmptyState", () => {
  it("shows the title, the hint and the action", () => {
    render(<EmptyState title="没有游戏" hint="换个关键词试试" action={<Button>清除</Button>} />);
    expect(screen.getByText("没有游戏")).toBeInTheDocument();
    expect(screen.getByText("换个关键词试试")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "清除" })).toBeInTheDocument();
  });
});

describe("MissingValue", () => {
  it.each([
    [undefined, "未知"],
    ["无", "无"],
  ])("shows %s as %s with the explaining tooltip", (label, text) => {
    render(<MissingValue label={label} />);
    expect(screen.getByText(text)).toHaveAttribute("title", "数据拿不到（未知 ≠ 0）");
  });
});

describe("Badge and Panel", () => {
  it("render their children", () => {
    render(
      <Panel className="p-4">
        <Badge tone="gold">已拥有</Badge>
      </Panel>,
    );
    expect(screen.getByText("已拥有")).toHaveClass("text-gold");
    expect(screen.getByText("已拥有").parentElement).toHaveClass("p-4", "bg-panel");
  });
});
