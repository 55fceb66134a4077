#pragma once
// The window's hold on the rules. Each use through -> is one expression: a
// handler of the rules called, or one of their flags read or set. In checking
// builds (VORLO_CHECK_STATE: debug and sanitizer builds) the window's check
// runs once that expression is done, that is after every handler of the rules
// has returned, also after those that ran inside a pumped wait. Release
// builds keep only the pointer.

#include "game/spiel.h"

#include <functional>
#include <memory>

namespace table {

class CheckedRules {
public:
    // One use; it runs the check when the expression that made it ends.
    class Use {
    public:
        explicit Use(const CheckedRules& owner)
            : owner_(owner) {}
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use() {
#ifdef VORLO_CHECK_STATE
            if (owner_.afterUse) {
                owner_.afterUse();
            }
#endif
        }
        game::Spiel* operator->() const {
            return owner_.spiel_.get();
        }

    private:
        const CheckedRules& owner_;
    };

    void reset(std::unique_ptr<game::Spiel> spiel) {
        spiel_ = std::move(spiel);
    }
    explicit operator bool() const {
        return spiel_ != nullptr;
    }
    Use operator->() const {
        return Use(*this);
    }
    // Plain access, without a check: for the check itself and for the tests.
    game::Spiel& operator*() const {
        return *spiel_;
    }

    // The check; empty while there is nothing to check (creation, destruction).
    std::function<void()> afterUse;

private:
    std::unique_ptr<game::Spiel> spiel_;
};

} // namespace table
