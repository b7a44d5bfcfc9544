// The page sequence of a multi-page screen: which page is shown, and for each
// page the page its next button leads to and the page its back button
// returns to. It draws nothing; the screen shows the page of the state after
// every move, and enables its next button only while GetNextState is not -1.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

class CUiInterfaceState {
public:
    static const unsigned NONE = (unsigned)-1;

    CUiInterfaceState() = default;
    CUiInterfaceState(unsigned count, unsigned initialState);
    // Every link cleared, no page yet.
    void Init(unsigned count);

    bool ValidateState(unsigned state) const { return state < m_links.Count(); }
    unsigned GetState() const { return m_state; }
    unsigned GetNextState() const;
    unsigned GetBackState() const;
    void SetState(unsigned newState);
    void SetNextState(unsigned toState);
    void SetNextStateOf(unsigned fromState, unsigned toState);
    void SetBackStateOf(unsigned fromState, unsigned toState);
    unsigned GoNext();
    unsigned GoBack();
    // The target takes the current page's place in the sequence; false when
    // it is the current page already.
    bool GoToState(unsigned toState);

private:
    struct Links {
        unsigned next;
        unsigned back;
    };
    const Links& LinksOf(unsigned fromState) const;

    unsigned m_state = NONE;
    TArray<Links> m_links;
};
