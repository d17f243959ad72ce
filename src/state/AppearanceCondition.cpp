/*
 * Turns a condition cell into one of five kinds by testing its text from the most specific form to
 * the most general. The order matters: only cells that are neither empty, BtS nor random reach the
 * test for 読, which separates read and unread terms from a route with its level.
 */
#include "state/AppearanceCondition.h"

#include "state/RecordText.h"

AppearanceCondition AppearanceCondition::Parse(std::string_view cond) {
    using namespace RecordText;
    AppearanceCondition c;
    if (cond.empty()) return c;
    static constexpr std::string_view kBtS = "BtS章&";
    if (StartsWith(cond, kBtS)) {
        c.kind = Kind::BtS;
        c.btsIds = Split(cond.substr(kBtS.size()), "|");
        return c;
    }
    if (cond == "ランダム") {
        c.kind = Kind::Random;
        return c;
    }
    if (!Contains(cond, "読")) {
        c.kind = Kind::RouteLevel;
        c.route = std::string(FirstChars(cond, 2));
        // Cut by the byte length of the two characters, since they may take several bytes each.
        // "FL2-1" gives route "FL" and level "2-1".
        c.levelText = std::string(cond.substr(c.route.size()));
        return c;
    }
    c.kind = Kind::Terms;
    for (const std::string& t : Split(cond, "/")) {
        Term term;
        if (EndsWith(t, "既読")) {
            term.kind = Term::Kind::Read;
            std::string_view id = DropSuffix(t, "既読");
            // "二章&CF-1既読" gives chapter "二章" and id "CF-1"; without "&" the chapter stays empty.
            const std::size_t amp = id.find('&');
            if (amp != std::string_view::npos) {
                term.chapter = std::string(id.substr(0, amp));
                id = id.substr(amp + 1);
            }
            term.id = std::string(id);
        } else if (EndsWith(t, "未読")) {
            term.kind = Term::Kind::Unread;
            term.id = std::string(DropSuffix(t, "未読"));
        } else {
            term.kind = Term::Kind::Chapter;
            term.text = t;
        }
        c.terms.push_back(std::move(term));
    }
    return c;
}
