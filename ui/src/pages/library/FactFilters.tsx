import { startTransition, useState, type ChangeEvent, type ReactNode } from "react";
import { DECK_LABELS } from "@/shared";
import type { DeckChoice, FactChoice, FactChoices, FactFilter, ReviewChoice } from "./factFilter";
import { Check } from "./WallToolbar";

const DECK_OPTIONS: readonly (readonly [DeckChoice, string])[] = [
  ["", "全部"],
  ["verified", DECK_LABELS.verified],
  ["playable", DECK_LABELS.playable],
  ["works", "已验证或可游玩"],
  ["unsupported", DECK_LABELS.unsupported],
  ["unknown", "未评测"],
];

const REVIEW_OPTIONS: readonly (readonly [ReviewChoice, string])[] = [
  ["", "全部"],
  ["95", "95% 以上"],
  ["80", "80% 以上"],
  ["70", "70% 以上"],
  ["40", "40% 以上"],
];

const SELECT_CLASS =
  "max-w-[9rem] rounded-md border border-line bg-panel px-2 py-1 text-sm text-ink focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-acc";

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex items-center gap-1 text-sm text-ink-dim">
      <span>{label}</span>
      {children}
    </label>
  );
}

/** A choice from the library's own names, with how many games have each; a chosen name the library lacks stays listed. */
function NameSelect({ label, value, choices, onChange }: { label: string; value: string; choices: readonly FactChoice<string>[]; onChange: (value: string) => void }) {
  const known = value === "" || choices.some((choice) => choice.value === value);
  return (
    <Labelled label={label}>
      <select aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} className={SELECT_CLASS}>
        <option value="">全部</option>
        {known ? null : <option value={value}>{value}（0）</option>}
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.value}（{choice.count}）
          </option>
        ))}
      </select>
    </Labelled>
  );
}

/** A choice among fixed words, each with its label. */
function FixedSelect<T extends string>({ label, value, options, onChange }: { label: string; value: T; options: readonly (readonly [T, string])[]; onChange: (value: T) => void }) {
  return (
    <Labelled label={label}>
      <select aria-label={label} value={value} onChange={(event) => onChange(event.target.value as T)} className={SELECT_CLASS}>
        {options.map(([option, text]) => (
          <option key={option} value={option}>
            {text}
          </option>
        ))}
      </select>
    </Labelled>
  );
}

/**
 * The maker field: what is typed shows at once and filters the wall at a
 * priority that typing interrupts. A change from outside ("清除筛选", a
 * maker chosen in the game dialog) replaces the text.
 */
function MakerField({ value, onCommit }: { value: string; onCommit: (text: string) => void }) {
  const [draft, setDraft] = useState(value);
  const [seen, setSeen] = useState(value);
  if (seen !== value) {
    setSeen(value);
    if (value !== draft) setDraft(value);
  }
  function onChange(event: ChangeEvent<HTMLInputElement>) {
    const text = event.target.value;
    setDraft(text);
    startTransition(() => onCommit(text));
  }
  return (
    <input
      type="search"
      value={draft}
      onChange={onChange}
      spellCheck={false}
      autoComplete="off"
      placeholder="开发商或发行商"
      aria-label="开发商或发行商"
      className="w-36 rounded-md border border-line bg-panel px-2 py-1 text-sm text-ink placeholder:text-ink-faint focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-acc"
    />
  );
}

export interface FactFiltersProps {
  filter: FactFilter;
  choices: FactChoices;
  onChange: (patch: Partial<FactFilter>) => void;
}

/** The second row of the wall's controls: filters by what the games are. */
export function FactFilters({ filter, choices, onChange }: FactFiltersProps) {
  return (
    <div className="flex flex-wrap items-center gap-3 border-b border-line px-6 py-2" role="group" aria-label="按游戏信息筛选">
      <Check checked={filter.chinese} onChange={(chinese) => onChange({ chinese })} title="界面、字幕或语音支持简体中文">
        支持简体中文
      </Check>
      <NameSelect label="类型" value={filter.genre} choices={choices.genres} onChange={(genre) => onChange({ genre })} />
      <NameSelect label="功能" value={filter.feature} choices={choices.features} onChange={(feature) => onChange({ feature })} />
      <MakerField value={filter.maker} onCommit={(maker) => onChange({ maker })} />
      <FixedSelect label="Steam Deck" value={filter.deck} options={DECK_OPTIONS} onChange={(deck) => onChange({ deck })} />
      <Labelled label="发行年份">
        <select
          aria-label="发行年份"
          value={filter.year === null ? "" : String(filter.year)}
          onChange={(event) => onChange({ year: event.target.value === "" ? null : Number(event.target.value) })}
          className={SELECT_CLASS}
        >
          <option value="">全部</option>
          {filter.year !== null && !choices.years.some((choice) => choice.value === filter.year) ? (
            <option value={String(filter.year)}>{filter.year}（0）</option>
          ) : null}
          {choices.years.map((choice) => (
            <option key={choice.value} value={String(choice.value)}>
              {choice.value}（{choice.count}）
            </option>
          ))}
        </select>
      </Labelled>
      <FixedSelect label="好评率" value={filter.review} options={REVIEW_OPTIONS} onChange={(review) => onChange({ review })} />
      <Check
        checked={filter.neverInstalled}
        onChange={(neverInstalled) => onChange({ neverInstalled })}
        title="账号拥有、在这台电脑上既没装过也没玩过的游戏"
      >
        拥有但从未安装
      </Check>
    </div>
  );
}
