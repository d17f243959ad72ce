/*
 * Builds one self-contained HTML page from what the backend has counted. RenderAnalyticsPage reads
 * event counts, the newest rows and the log-ins per day, reduces the counts to label and number
 * pairs, and hands them to the chart helpers, which return either an SVG or a short "nothing yet"
 * paragraph. The pieces are joined as strings in page order, and the style sheet supplies the
 * classes the charts name. Text from the database is clipped first and escaped last, just before
 * it enters the markup. Nothing is cached, so each call queries the backend again.
 */
#include "AnalyticsPage.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Backend.h"

namespace server {
namespace {

using Bars = std::vector<std::pair<std::string, std::int64_t>>;

// At most `max` characters (UTF-8 aware), with an ellipsis when cut.
std::string Clip(const std::string& s, std::size_t max) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only the first byte of a character is counted, so the cut falls between characters. With
        // max 2, "花屋敷" is cut at byte 6, where the third character starts; a text of exactly max
        // characters comes back whole.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i) + "…";
    }
    return s;
}

std::string Num(std::int64_t n) {
    return std::to_string(n);
}

// Horizontal bars: one row per label, scaled to the largest. `viewWidth` matches the card's shown width
// roughly, so texts come out at about the same size in wide and narrow cards.
std::string HBars(const Bars& bars, const char* unit, int viewWidth = 460) {
    if (bars.empty()) return "<p class=\"empty\">No data yet.</p>";
    // Starting at 1 keeps the division below valid when all counts are zero.
    std::int64_t top = 1;
    for (auto& b : bars) top = std::max(top, b.second);
    // Labels take 36% of the width and bars 44%; the remaining fifth is room for the number after
    // the longest bar. At 460 that is 165, 202 and 93.
    const int rowH = 26, labelW = viewWidth * 36 / 100, barW = viewWidth * 44 / 100;
    // The extra 8 is a margin of 4 above the first row and 4 below the last.
    const int h = static_cast<int>(bars.size()) * rowH + 8;
    std::string svg = "<svg viewBox=\"0 0 " + Num(viewWidth) + " " + Num(h) +
                      "\" role=\"img\" preserveAspectRatio=\"xMinYMin meet\">";
    int y = 4;
    for (auto& [label, n] : bars) {
        // The product is 64-bit because n is. With a bar width of 202, a count of 3 against a top
        // of 8 gives 75; the floor of 2 keeps a tiny or zero count visible.
        const int w = std::max<int>(2, static_cast<int>(barW * n / top));
        // Clipping comes before escaping, since a cut afterwards could split an entity such as
        // &amp;. The title element carries the full label, which browsers show on hover.
        svg += "<text x=\"" + Num(labelW - 8) + "\" y=\"" + Num(y + 17) +
               "\" text-anchor=\"end\" class=\"l\">" + HtmlEscape(Clip(label, 18)) + "<title>" +
               HtmlEscape(label) + "</title></text>";
        svg += "<rect x=\"" + Num(labelW) + "\" y=\"" + Num(y + 4) + "\" width=\"" + Num(w) + "\" height=\"" +
               Num(rowH - 9) + "\" rx=\"3\" class=\"b\"/>";
        std::string what = unit;
        // Makes the unit singular by dropping its final s: "1 player", "1 end". A unit with an
        // irregular plural would need more than this.
        if (n == 1 && what.size() > 1 && what.back() == 's') what.pop_back();
        svg += "<text x=\"" + Num(labelW + w + 6) + "\" y=\"" + Num(y + 17) + "\" class=\"v\">" + Num(n) +
               " " + what + "</text>";
        y += rowH;
    }
    return svg + "</svg>";
}

// Columns per day, the last 30 days that have data.
std::string DayColumns(std::vector<DayCount> days) {
    if (days.empty()) return "<p class=\"empty\">No log-ins yet.</p>";
    // Drops entries from the front, so the days must arrive oldest first for the newest 30 to
    // stay.
    if (days.size() > 30) days.erase(days.begin(), days.end() - 30);
    std::int64_t top = 1;
    for (auto& d : days) top = std::max(top, d.count);
    const int n = static_cast<int>(days.size()), w = 460, plotH = 120, base = 150;
    // Columns share the 440 units between the margins but grow no wider than 48: 30 days get 14
    // each, 5 days get 48.
    const int colW = std::min(48, (w - 20) / n);
    std::string svg = "<svg viewBox=\"0 0 460 172\" role=\"img\" preserveAspectRatio=\"xMinYMin meet\">";
    svg += "<line x1=\"10\" y1=\"" + Num(base) + "\" x2=\"450\" y2=\"" + Num(base) + "\" class=\"axis\"/>";
    for (int i = 0; i < n; ++i) {
        // The tallest column is 120 high on a base line at 150, so it ends at y 30 and its number
        // at 26 still fits in the view box.
        const int hgt = std::max<int>(2, static_cast<int>(plotH * days[i].count / top));
        const int x = 10 + i * colW;
        svg += "<rect x=\"" + Num(x + 3) + "\" y=\"" + Num(base - hgt) + "\" width=\"" + Num(colW - 6) +
               "\" height=\"" + Num(hgt) + "\" rx=\"2\" class=\"b\"/>";
        svg += "<text x=\"" + Num(x + colW / 2) + "\" y=\"" + Num(base - hgt - 4) +
               "\" text-anchor=\"middle\" class=\"v\">" + Num(days[i].count) + "</text>";
        // With more than ten days only every ceil(n / 10)th gets a date, so the texts don't run
        // together: 30 days label every third. The year is cut off, which needs a day text of at
        // least 5 characters: "2024-05-01" shows as "05-01".
        if (n <= 10 || i % ((n + 9) / 10) == 0)
            svg += "<text x=\"" + Num(x + colW / 2) + "\" y=\"" + Num(base + 16) +
                   "\" text-anchor=\"middle\" class=\"l\">" + HtmlEscape(days[i].day.substr(5)) + "</text>";
    }
    return svg + "</svg>";
}

Bars Users(const std::vector<EventCount>& counts, const std::string& param) {
    // Takes distinct users rather than events, so a player who repeats a step counts once within
    // its group. The backend's order becomes the order of the bars.
    Bars out;
    for (auto& c : counts)
        if (c.param == param) out.emplace_back(c.value, c.users);
    return out;
}

std::string Section(const char* title, const char* note, const std::string& body) {
    // Title, note and body go in unescaped: the first two must be literals fit for HTML, the body
    // finished markup.
    return std::string("<section><h2>") + title + "</h2><p class=\"note\">" + note + "</p>" + body +
           "</section>";
}

// The classes l, v, b and axis are the ones HBars and DayColumns write into their SVG; rename them
// in both places. An SVG fills its card's width, so its view box decides how large the text
// appears.
const char* kStyle = R"(
body{font-family:"Noto Sans CJK JP","Noto Sans",sans-serif;margin:0;background:#f4f1ea;color:#2b2620}
header{background:#3b5b4f;color:#fff;padding:14px 18px}
header h1{margin:0;font-size:1.3em}header p{margin:4px 0 0;opacity:.85;font-size:.9em}
main{max-width:980px;margin:0 auto;padding:8px 12px 24px;display:grid;gap:12px;
grid-template-columns:repeat(auto-fit,minmax(min(100%,440px),1fr))}
section{background:#fff;border-radius:10px;padding:12px 14px;box-shadow:0 1px 3px rgba(0,0,0,.12)}
section.wide{grid-column:1/-1}
h2{font-size:1.05em;margin:0 0 2px}.note{margin:0 0 8px;color:#6b6258;font-size:.85em}
svg{width:100%;height:auto;display:block}
svg .l{font-size:13px;fill:#2b2620}svg .v{font-size:12px;fill:#6b6258}svg .b{fill:#d9823b}
svg .axis{stroke:#b8afa3}
.empty{color:#8a8178;font-style:italic}
.rows{overflow-x:auto}table{border-collapse:collapse;font-size:.8em;white-space:nowrap}
th,td{border-bottom:1px solid #e6e0d6;padding:4px 8px;text-align:left}th{background:#f4f1ea}
)";

}  // namespace

// Looks at each byte once, and bytes of multi-byte characters pass through unchanged. It is not
// idempotent: a second pass turns &amp; into &amp;amp;, so escape a text once, where it is output.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string RenderAnalyticsPage(Backend& db, const std::string& ssid) {
    const auto funnel = db.CountEvents("FunnelStep");
    const auto chapters = db.CountEvents("ChapterEnd");
    const auto scenarios = db.CountEvents("ScenarioEnd");

    Bars scenarioEnds;  // per route: how many scenario ends were read
    for (auto& c : scenarios) {
        // Scenario ends are told apart by the parameter's prefix; the text after its 8 characters
        // is the route. Other parameters of the same event, such as "Ending", are charted
        // separately below.
        if (!c.param.starts_with("Scenario")) continue;
        std::string route = c.param.substr(8);
        // Groups of one route that differ in value are added up: 3 and 4 events make one bar of 7.
        // Routes keep the order in which they first appear.
        auto it =
            std::find_if(scenarioEnds.begin(), scenarioEnds.end(), [&](auto& b) { return b.first == route; });
        if (it == scenarioEnds.end())
            scenarioEnds.emplace_back(route, c.events);
        else
            it->second += c.events;
    }

    std::string rows = "<div class=\"rows\"><table><tr>";
    for (const char* h : {"タイムスタンプ", "ユーザーID", "OS", "端末", "現バージョン", "イベント名",
                          "イベント情報1", "イベント情報2", "セーブデータ"})
        rows += std::string("<th>") + h + "</th>";
    rows += "</tr>";
    const auto last = db.LastRows(ssid, 20);
    for (auto& r : last) {
        // cell 0 is the sheet; then the twelve columns, the save data spreading over the rest.
        auto cell = [&](std::size_t i) {
            // Rows may have fewer cells than the table shows; a missing one comes out blank.
            return i < r.cells.size() ? HtmlEscape(Clip(r.cells[i], 28)) : std::string();
        };
        // Save data is the twelfth column, so it starts at cell 12: a row of 15 cells has 3
        // entries, one of 12 or fewer has 0.
        const std::size_t saveCells = r.cells.size() > 12 ? r.cells.size() - 12 : 0;
        // The cells follow the order of the headers above, and 5, 6 and 8 are left out. Change
        // both lists together.
        rows += "<tr><td>" + cell(1) + "</td><td>" + cell(2) + "</td><td>" + cell(3) + "</td><td>" + cell(4) +
                "</td><td>" + cell(7) + "</td><td>" + cell(9) + "</td><td>" + cell(10) + "</td><td>" +
                cell(11) + "</td><td>" + Num(static_cast<std::int64_t>(saveCells)) + " entries</td></tr>";
    }
    rows += "</table></div>";
    // Replaces the whole table, headers included, when there is no row.
    if (last.empty()) rows = "<p class=\"empty\">No rows yet.</p>";

    std::string html =
        "<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>slumride analytics</title><style>" +
        std::string(kStyle) +
        "</style></head><body>"
        "<header><h1>slumride analytics</h1><p>Players' progress as the game reports it</p></header><main>";
    // Written out instead of using Section because it needs the "wide" class; the view width of
    // 900 matches the full-width card.
    html +=
        "<section class=\"wide\"><h2>Funnel</h2><p class=\"note\">Players who reached each step "
        "(FunnelStep)</p>" +
        HBars(Users(funnel, "Step"), "players", 900) + "</section>";
    html += Section("Chapter ends", "Players who finished each chapter",
                    HBars(Users(chapters, "Chapter"), "players"));
    html += Section("Endings reached", "Players per ending", HBars(Users(scenarios, "Ending"), "players"));
    html += Section("Scenario ends", "Scenarios read to the end, per route", HBars(scenarioEnds, "ends"));
    html += Section("Log-ins per day", "Log-in rows per day of the players' own clocks",
                    DayColumns(db.RowsPerDay(ssid, "ログイン")));
    html += "<section class=\"wide\"><h2>Last rows</h2><p class=\"note\">The newest analytics rows</p>" +
            rows + "</section>";
    return html + "</main></body></html>";
}

}  // namespace server
