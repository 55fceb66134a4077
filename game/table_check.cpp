/*
 * Compares what the table elements show with the records the game keeps, and collects each
 * disagreement as text; an empty text means the two agree. checkTable begins with the checks that
 * hold even in the middle of an action and goes on to places, locks and piles only for a strict
 * call that has found nothing so far. The list counts feed the place check, whose map of slots
 * still holding their card feeds the lock check. Nothing here changes the table.
 */
#include "game/table_check.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace game {
namespace {

// For every slot the (up to two) slots of the row below that lie on it.
const std::array<std::array<int, 2>, pyramidCards>& coveredBy() {
    // Built once, on the first call, by turning the links of coverLinks round: those lead from a
    // card to the slots it covers, the lock check needs the way back.
    static const auto table = [] {
        std::array<std::array<int, 2>, pyramidCards> t{};
        for (auto& pair : t) {
            pair = {kein, kein};
        }
        for (int below = 0; below < pyramidCards; ++below) {
            const Links l = coverLinks(below);
            for (const int s : {l.lks, l.rts}) {
                if (s >= 0) {
                    // The first card found for a slot takes entry 0, the next entry 1; this relies
                    // on kein being negative. A slot linked from 5 and 6 ends as {5, 6}.
                    t[static_cast<std::size_t>(s)][t[static_cast<std::size_t>(s)][0] < 0 ? 0 : 1] =
                        below;
                }
            }
        }
        return t;
    }();
    return table;
}

using Counts = std::array<int, cardCount>;

void checkPermutation(const Spiel& g, std::ostream& err) {
    Counts seen{};
    for (int i = 0; i < cardCount; ++i) {
        const Element e = g.karte(i);
        // isCard has to come first, since it guards the index. With 52 positions, no foreign
        // element and no repeat, each card occurs exactly once.
        if (!isCard(e) || seen[static_cast<std::size_t>(cardNumber(e))]++) {
            err << "karte is no permutation at " << i << "; ";
        } else if (g.lage(e) != i) {
            err << "deal position of element " << cardNumber(e) << " wrong; ";
        }
    }
}

// How many of the two lists hold each card element. A redeal copies the
// waste onto the stock before it empties the waste, so only a table at rest
// keeps each card in one list.
Counts checkLists(const Spiel& g, bool strict, std::ostream& err) {
    Counts inList{};
    for (const aoi* list : {&g.aoil(), &g.aoir()}) {
        // once starts afresh for each list, while inList runs on over both, so a repeat within one
        // list isn't mistaken for a card in both.
        Counts once{};
        for (const Element e : *list) {
            if (!isCard(e)) {
                err << "no card in a pile list; ";
                continue;
            }
            const auto n = static_cast<std::size_t>(cardNumber(e));
            if (once[n]++) {
                // A repeat doesn't raise inList, which therefore counts lists, 0 to 2, and not
                // entries.
                err << "card twice in one list; ";
            } else if (inList[n]++ && strict) {
                err << "card in both lists; ";
            }
        }
    }
    return inList;
}

bool offScreen(const Spiel& g, Element e) {
    // Exact comparison works because left() returns the value last set. A removed card lies just
    // outside the left or the right edge.
    const int x = g.table().left(e);
    return x == -g.geometrie().breitf || x == g.table().clientWidth();
}

void checkPileCard(const Spiel& g, int pos, const Counts& inList, std::ostream& err) {
    const TableOps& t = g.table();
    const Element e = g.karte(pos);
    const bool onStock = t.left(e) == g.stelle().x && t.top(e) == g.stelle().y;
    const bool onWaste = t.left(e) == g.stelle2().x && t.top(e) == g.stelle2().y;
    const bool listed = inList[static_cast<std::size_t>(cardNumber(e))] != 0;
    const bool inStock = std::find(g.aoil().begin(), g.aoil().end(), e) != g.aoil().end();
    // A listed card must lie on the stock place exactly when the stock list holds it; this catches
    // both a stock card lying elsewhere and a waste card lying on the stock.
    if (listed && inStock != onStock) {
        err << "stock list and place disagree for position " << pos << "; ";
    }
    if (listed && !inStock && !onWaste) {
        err << "waste card " << pos << " not on the waste place; ";
    }
    // A card in neither list must be off the table at the height of the stock place, whichever
    // pile it came from.
    if (!listed && !(offScreen(g, e) && t.top(e) == g.stelle().y)) {
        err << "pile card " << pos << " neither on a pile nor removed; ";
    }
}

// Which pyramid slots still hold their card.
std::array<bool, pyramidCards> checkPlaces(const Spiel& g, const Counts& inList,
                                           std::ostream& err) {
    const TableOps& t = g.table();
    const int w = t.clientWidth();
    std::array<bool, pyramidCards> liegt{};
    int remaining = 0;
    for (int pos = 0; pos < pyramidCards; ++pos) {
        const Element e = g.karte(pos);
        const Point at = g.geometrie().slot(pos, w);
        // A removed pyramid card keeps the top of its slot and differs only in left, so its height
        // is still tested below.
        if (t.left(e) == at.x && t.top(e) == at.y) {
            liegt[static_cast<std::size_t>(pos)] = true;
            ++remaining;
        } else if (!offScreen(g, e) || t.top(e) != at.y) {
            err << "pyramid card " << pos << " neither in place nor removed; ";
        }
        if (inList[static_cast<std::size_t>(cardNumber(e))]) {
            err << "pyramid card " << pos << " on a pile list; ";
        }
    }
    for (int pos = pyramidCards; pos < cardCount; ++pos) {
        checkPileCard(g, pos, inList, err);
    }
    if (remaining != g.rest()) {
        err << "rest " << g.rest() << " but " << remaining << " pyramid cards lie; ";
    }
    return liegt;
}

void checkLocks(const Spiel& g, const std::array<bool, pyramidCards>& liegt, std::ostream& err) {
    const TableOps& t = g.table();
    for (int s = 0; s < pyramidCards; ++s) {
        if (!liegt[static_cast<std::size_t>(s)]) {
            continue;
        }
        int covering = 0;
        for (const int below : coveredBy()[static_cast<std::size_t>(s)]) {
            // The test for a negative entry guards the index. Each card still lying adds 1: two
            // give 2, and after one is removed gsp must be 1.
            covering += below >= 0 && liegt[static_cast<std::size_t>(below)];
        }
        const Element e = g.karte(s);
        // Records go by the identity in the tag, not by slot or element number; the range is
        // tested first because kart() asserts it.
        const int id = t.tag(e);
        if (id < 0 || id >= cardCount) {
            err << "tag of slot " << s << " is " << id << "; ";
            continue;
        }
        const kt& rec = g.kart(id);
        if (rec.gsp != covering) {
            err << "gsp of slot " << s << " is " << int(rec.gsp) << ", covered by " << covering
                << "; ";
        }
        if (g.lauf() && t.cursor(e) != (covering == 0 ? clickCursor : idleCursor)) {
            err << "cursor of slot " << s << " wrong; ";
        }
    }
}

void checkPiles(const Spiel& g, std::ostream& err) {
    const TableOps& t = g.table();
    for (const aoi* list : {&g.aoil(), &g.aoir()}) {
        // Starting at 1 lets empty and one-card lists pass without a comparison.
        for (std::size_t i = 1; i < list->size(); ++i) {
            if (t.stackOrder((*list)[i - 1]) > t.stackOrder((*list)[i])) {
                err << "pile list out of z-order; ";
            }
        }
    }
    // The arrow must show exactly while the stock holds cards: shown with a stock of 0 is
    // reported, and so is hidden with a stock of 3.
    if (g.lauf() && t.visible(Element::pfeil) != !g.aoil().empty()) {
        err << "turn arrow shown " << t.visible(Element::pfeil) << " with stock of "
            << g.aoil().size() << "; ";
    }
}

void describeList(std::ostream& out, const char* name, const aoi& list) {
    out << name << " (" << list.size() << "):";
    for (const Element e : list) {
        out << ' ' << cardNumber(e);
    }
    out << '\n';
}

} // namespace

bool atRest(const Spiel& g) {
    return g.lauf() && !g.akt() && g.Fertig();
}

// The caller chooses strict, normally from atRest; it isn't tested here.
std::string checkTable(const Spiel& g, bool strict) {
    std::ostringstream err;
    checkPermutation(g, err);
    const Counts inList = checkLists(g, strict, err);
    if (g.pu() < 0) {
        err << "score below 0; ";
    }
    if (g.da() > 3) {
        err << "da " << int(g.da()) << "; ";
    }
    // Stopping at the first findings also protects the later checks, which use card numbers from
    // the deal order as indexes without testing them again.
    if (!strict || !err.str().empty()) {
        return err.str();
    }
    checkLocks(g, checkPlaces(g, inList, err), err);
    checkPiles(g, err);
    return err.str();
}

std::string describeTable(const Spiel& g) {
    const TableOps& t = g.table();
    std::ostringstream out;
    out << "lauf " << g.lauf() << " akt " << g.akt() << " ende " << g.ende() << " Fertig "
        << g.Fertig() << " Ja " << g.Ja() << " Stp " << g.Stp() << '\n'
        << "rest " << g.rest() << " pu " << g.pu() << " puv " << g.puv() << " sekunden "
        << g.sekunden() << " da " << int(g.da()) << " am " << g.am() << " nm " << g.nm() << '\n'
        << "stelle " << g.stelle().x << ',' << g.stelle().y << " stelle2 " << g.stelle2().x << ','
        << g.stelle2().y << " client width " << t.clientWidth() << '\n';
    describeList(out, "aoil", g.aoil());
    describeList(out, "aoir", g.aoir());
    out << "position: element tag value left,top cursor shown stack gsp\n";
    for (int pos = 0; pos < cardCount; ++pos) {
        const Element e = g.karte(pos);
        const int id = t.tag(e);
        // A tag outside 0..51 has no record, so the row shows value 0 and gsp -1 and the report
        // can still be finished.
        const bool known = id >= 0 && id < cardCount;
        out << pos << ": " << cardNumber(e) << ' ' << id << ' ' << (known ? g.kart(id).h : 0) << ' '
            << t.left(e) << ',' << t.top(e) << ' ' << t.cursor(e) << ' ' << t.visible(e) << ' '
            << t.stackOrder(e) << ' ' << (known ? int(g.kart(id).gsp) : -1) << '\n';
    }
    return out.str();
}

} // namespace game
