/*
 * Keeps the current page and a next and a back link for each page, all in one array indexed by
 * page number. Init clears the links, SetState picks the first page, and the setters then lay out
 * the route. GoNext and GoBack follow the links, and GoToState swaps another page in.
 */
#include "qm/ui/uiifacestate.h"

#include "base/os/win32/core/ederror.h"

CUiInterfaceState::CUiInterfaceState(unsigned count, unsigned initialState) {
    Init(count);
    SetState(initialState);
}

void CUiInterfaceState::Init(unsigned count) {
    m_links.SetCount(0);
    m_links.SetCountExact(count);
    for (Links& links : m_links)
        links = {NONE, NONE};
    m_state = NONE;
}

const CUiInterfaceState::Links& CUiInterfaceState::LinksOf(unsigned fromState) const {
    ASSERT_TEXT(ValidateState(fromState), "ValidateState(fromState)");
    return m_links[fromState];
}

unsigned CUiInterfaceState::GetNextState() const {
    return LinksOf(m_state).next;
}

unsigned CUiInterfaceState::GetBackState() const {
    return LinksOf(m_state).back;
}

void CUiInterfaceState::SetState(unsigned newState) {
    ASSERT_TEXT(ValidateState(newState), "ValidateState(newState)");
    m_state = newState;
}

void CUiInterfaceState::SetNextState(unsigned toState) {
    SetNextStateOf(m_state, toState);
}

void CUiInterfaceState::SetNextStateOf(unsigned fromState, unsigned toState) {
    ASSERT_TEXT(ValidateState(fromState), "ValidateState(fromState)");
    ASSERT_TEXT(fromState != toState, "fromState != toState");
    m_links[fromState].next = toState;
}

void CUiInterfaceState::SetBackStateOf(unsigned fromState, unsigned toState) {
    ASSERT_TEXT(ValidateState(fromState), "ValidateState(fromState)");
    ASSERT_TEXT(fromState != toState, "fromState != toState");
    m_links[fromState].back = toState;
}

// The next page's back link is written on the way, so GoBack returns to the page actually left.
unsigned CUiInterfaceState::GoNext() {
    const unsigned next = GetNextState();
    SetBackStateOf(next, m_state);
    SetState(next);
    return next;
}

unsigned CUiInterfaceState::GoBack() {
    SetState(GetBackState());
    return m_state;
}

// With 0 leading to 1, GoToState(2) from page 1 makes 0 lead to 2 and 2 go back to 0. On a first
// page the back link is NONE, and only the target's own link is set.
bool CUiInterfaceState::GoToState(unsigned toState) {
    if (toState == m_state)
        return false;
    const unsigned back = GetBackState();
    if (ValidateState(back))
        SetNextStateOf(back, toState);
    SetBackStateOf(toState, back);
    SetState(toState);
    return true;
}
