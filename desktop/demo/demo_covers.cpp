/*
 * Draws one SVG picture per demo app and chooses the relative path it belongs at.
 * demo_cover_drawings walks the catalogue in order, picks a place from the app's position and asks
 * cover_svg for a portrait or header picture. cover_svg derives its colours from the appid through
 * hsl_hex, breaks the names into lines and lets text_lines turn those into SVG text. Nothing is
 * written to disk and no state is kept between calls, so the same catalogue gives the same
 * drawings.
 */
#include "desktop/demo/demo_covers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zf::demo {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFonts = "Noto Sans CJK SC, Noto Sans, DejaVu Sans, sans-serif";

// Working byte by byte suits UTF-8: the bytes of a multi-byte character are all 0x80 or above, so
// none can match one of the five special characters.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The code points of a UTF-8 text, each as its own piece of text.
std::vector<std::string> characters_of(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 汤 starts with 0xE6, so three bytes are taken. The text has
    // to be valid UTF-8; substr stops at its end if the last character is incomplete.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

// Greedy word wrap at `width` characters; a word longer than a line is cut.
// At most `max_lines` lines; what does not fit ends the last line with "…".
std::vector<std::string> wrapped_words(std::string_view text, std::size_t width, std::size_t max_lines) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  bool cut = false;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(start, end - start));
    // Steps over the space; after the last word start becomes size + 1, which ends the loop. Two
    // spaces in a row give an empty word, which is dropped further down.
    start = end + 1;
    while (word.size() > width) {
      // The pending line goes out first to keep the words in order. What remains of the long word
      // then continues like an ordinary word and can share its line with the next one.
      if (!line.empty()) lines.push_back(std::exchange(line, ""));
      lines.push_back(word.substr(0, width));
      word = word.substr(width);
    }
    // The 1 is the joining space. At width 16, "Tom & Jerry's" (13) plus "<Very>" (6) would need
    // 20, so a new line starts.
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, ""));
    if (!word.empty()) line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > max_lines) {
    lines.resize(max_lines);
    cut = true;
  }
  // The mark is added on top of the width, so the last line may run one character over. max_lines
  // must be at least 1, because back() needs a line to work on.
  if (cut) lines.back() += "…";
  return lines;
}

// Lines of at most `width` characters of a text without spaces to break at.
std::vector<std::string> wrapped_characters(std::string_view text, std::size_t width, std::size_t max_lines) {
  const auto characters = characters_of(text);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < characters.size() && lines.size() < max_lines; i += width) {
    std::string line;
    for (std::size_t j = i; j < std::min(characters.size(), i + width); ++j) line += characters[j];
    lines.push_back(std::move(line));
  }
  // At width 11 and two lines, 20 characters give lines of 11 and 9 without a mark; from the 23rd
  // character on, the rest is dropped and "…" added.
  if (characters.size() > width * max_lines && !lines.empty()) lines.back() += "…";
  return lines;
}

// Escaping happens here, after wrapping, so that "&" counts as one character and its entity can't
// be split between lines. Each line's baseline lies `step` below the previous one: 580, 642, 704
// for a three-line portrait title.
std::string text_lines(const std::vector<std::string>& lines, int x, int first_baseline, int step, int size,
                       std::string_view weight, std::string_view colour, double opacity) {
  std::string out;
  int y = first_baseline;
  for (const auto& line : lines) {
    out += fmt::format(
        "<text x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" font-weight=\"{}\" fill=\"{}\" "
        "fill-opacity=\"{}\">{}</text>\n",
        x, y, kFonts, size, weight, colour, opacity, xml_escaped(line));
    y += step;
  }
  return out;
}

// The first letter or character of the name, drawn large behind the title.
std::string initial_of(const DemoApp& app) {
  const auto characters = characters_of(app.name);
  for (const auto& character : characters) {
    if (character != " " && character != "'" && character != "\"") return character;
  }
  // Reached when the name is empty or holds nothing but spaces and straight quotes.
  return "#";
}

}  // namespace

// A hue of 360 or more wraps round, but it must not be negative: fmod keeps the sign, and the
// sector choice below expects 0 to 6.
std::string hsl_hex(double hue, double saturation, double lightness) {
  const double s = saturation / 100.0;
  const double l = lightness / 100.0;
  // For (120, 100, 25) chroma is 0.5, h is 2 and x is 0, so only green gets a share; m is 0 and
  // the result is #008000.
  const double chroma = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
  const double h = std::fmod(hue, 360.0) / 60.0;
  const double x = chroma * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  if (h < 1) { r = chroma; g = x; }
  else if (h < 2) { r = x; g = chroma; }
  else if (h < 3) { g = chroma; b = x; }
  else if (h < 4) { g = x; b = chroma; }
  else if (h < 5) { r = x; b = chroma; }
  else { r = chroma; b = x; }
  const double m = l - chroma / 2.0;
  // Rounds instead of truncating: 0.5 * 255 = 127.5 becomes 128 (80), where a plain cast would
  // give 7f.
  auto channel = [m](double value) { return static_cast<int>(std::lround((value + m) * 255.0)); };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(r), channel(g), channel(b));
}

// The appid is widened to 64 bits before the multiplication, which could otherwise wrap for large
// ids and change the hue. Appid 10 gives 370 % 360 = 10, so its gradient runs from hue 10 to hue
// 50.
std::string cover_svg(const DemoApp& app, CoverShape shape) {
  // The hue of the page's gradient placeholder for this appid, brighter.
  const double hue = static_cast<double>((static_cast<std::uint64_t>(app.appid) * 37) % 360);
  const double hue2 = std::fmod(hue + 40.0, 360.0);
  const std::string top = hsl_hex(hue, 42, 36);
  const std::string bottom = hsl_hex(hue2, 36, 15);
  const std::string accent = hsl_hex(hue, 70, 72);
  const bool portrait = shape == CoverShape::Portrait;
  const int width = portrait ? 600 : 460;
  const int height = portrait ? 900 : 215;

  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n"
      "<defs><linearGradient id=\"g\" x1=\"0.2\" y1=\"0\" x2=\"0.8\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"{2}\"/><stop offset=\"1\" stop-color=\"{3}\"/></linearGradient></defs>\n"
      "<rect width=\"{0}\" height=\"{1}\" fill=\"url(#g)\"/>\n",
      width, height, top, bottom);
  if (portrait) {
    svg += fmt::format("<circle cx=\"500\" cy=\"170\" r=\"270\" fill=\"{}\" fill-opacity=\"0.10\"/>\n", accent);
    svg += fmt::format("<circle cx=\"60\" cy=\"820\" r=\"200\" fill=\"#ffffff\" fill-opacity=\"0.04\"/>\n");
    // SVG paints in document order, so the big initial has to be added before the title to stay
    // behind it.
    svg += fmt::format(
        "<text x=\"300\" y=\"430\" text-anchor=\"middle\" font-family=\"{}\" font-size=\"360\" font-weight=\"700\" "
        "fill=\"#ffffff\" fill-opacity=\"0.08\">{}</text>\n",
        kFonts, xml_escaped(initial_of(app)));
    svg += fmt::format("<rect x=\"48\" y=\"500\" width=\"72\" height=\"6\" rx=\"3\" fill=\"{}\"/>\n", accent);
    const auto title = wrapped_words(app.name, 16, 4);
    svg += text_lines(title, 48, 580, 62, 52, "700", "#f4f4f5", 1.0);
    // The Chinese name follows the real number of title lines: after two lines `below` is 704 and
    // its first baseline 712.
    int below = 580 + static_cast<int>(title.size()) * 62;
    if (!app.name_zh.empty()) {
      const auto chinese = wrapped_characters(app.name_zh, 11, 2);
      svg += text_lines(chinese, 48, below + 8, 50, 40, "500", "#ffffff", 0.82);
    }
    svg += fmt::format(
        "<text x=\"48\" y=\"856\" font-family=\"{}\" font-size=\"22\" fill=\"#ffffff\" fill-opacity=\"0.55\">"
        "#{} · {}</text>\n",
        kFonts, app.appid, xml_escaped(app.type));
  } else {
    svg += fmt::format("<circle cx=\"400\" cy=\"40\" r=\"140\" fill=\"{}\" fill-opacity=\"0.10\"/>\n", accent);
    svg += fmt::format("<rect x=\"28\" y=\"40\" width=\"48\" height=\"5\" rx=\"2.5\" fill=\"{}\"/>\n", accent);
    const auto title = wrapped_words(app.name, 20, 2);
    svg += text_lines(title, 28, 96, 40, 34, "700", "#f4f4f5", 1.0);
    // The header has room for one Chinese line only, placed at baseline 140 after a one-line title
    // and 180 after a two-line one, within the 215 pixels of height.
    if (!app.name_zh.empty()) {
      svg += text_lines(wrapped_characters(app.name_zh, 14, 1), 28, 96 + static_cast<int>(title.size()) * 40 + 4, 30,
                        24, "500", "#ffffff", 0.82);
    }
  }
  svg += "</svg>\n";
  return svg;
}

std::vector<CoverDrawing> demo_cover_drawings() {
  const fs::path cache = fs::path("appcache") / "librarycache";
  const fs::path grid = fs::path("userdata") / std::to_string(kMainAccount) / "config" / "grid";
  std::vector<CoverDrawing> drawings;
  // Counts apps, not appids, so inserting an app into the catalogue moves the later ones to other
  // places. The switch sees the value before the increment, the default branch the one after it:
  // the 10th app gets the flat header name, the 20th the app folder.
  std::size_t position = 0;
  for (const DemoApp& app : demo_apps()) {
    const std::string id = std::to_string(app.appid);
    // Spread the apps over the places the client uses, so that the demo
    // shows every one of them.
    switch (position++ % 10) {
      case 0:
      case 4:
      case 8:
        drawings.push_back({cache / id / "library_600x900.jpg.svg", cover_svg(app, CoverShape::Portrait)});
        break;
      case 1:
      case 5:
        // The sub-folder name is 16 hex digits computed from the appid, so it stays the same
        // between runs. The unsigned product wraps at 32 bits by design of the type: appid 1 gives
        // 9e3779b100000001.
        drawings.push_back({cache / id / fmt::format("{:08x}{:08x}", app.appid * 2654435761u, app.appid) /
                                "library_600x900.jpg.svg",
                            cover_svg(app, CoverShape::Portrait)});
        break;
      case 2:
      case 6:
        drawings.push_back({cache / (id + "_library_600x900.jpg.svg"), cover_svg(app, CoverShape::Portrait)});
        break;
      case 3:
      case 7:
        // A cover the user picked in Steam for this account.
        drawings.push_back({grid / (id + "p.png.svg"), cover_svg(app, CoverShape::Portrait)});
        break;
      default:
        // Only the header picture, as for apps whose cover the client never
        // fetched.
        drawings.push_back({position / 10 % 2 == 0 ? cache / id / "header.jpg.svg" : cache / (id + "_header.jpg.svg"),
                            cover_svg(app, CoverShape::Header)});
        break;
    }
  }
  return drawings;
}

}  // namespace zf::demo
