#pragma once

// What the window tests ask of the page as a person would.
namespace talvoran::test {

inline constexpr char page_url[] = "talvoran://app/index.html";

/// Typing, searching and clicking: the value changes and the page hears the events that a keyboard and a mouse send.
/// A search keeps the focus, as a picker's hits close when it loses it. A test adds its own helpers after these.
inline constexpr char typing_helpers[] = R"(
window.type = (selector, value) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value').set.call(element, value);
    element.dispatchEvent(new Event('input', {bubbles: true}));
    element.dispatchEvent(new Event('change', {bubbles: true}));
    element.blur();
    return true;
};
window.search = (selector, value) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value').set.call(element, value);
    element.dispatchEvent(new Event('input', {bubbles: true}));
    return true;
};
window.press = (selector) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.click();
    return true;
};
window.textOf = (selector) => document.querySelector(selector)?.textContent ?? '';
window.shows = (selector, text) => textOf(selector).includes(text);
// A button that may be pressed now.
window.ready = (selector) => { const element = document.querySelector(selector); return !!element && !element.disabled; };
// Opens the row of a list that shows the text, as a person opens it, with a double click.
window.openRowWith = (list, text) => {
    const row = [...document.querySelectorAll(list + ' [role=option]')].find((one) => one.textContent.includes(text));
    if (!row) throw 'no ' + text + ' in ' + list;
    row.click();
    row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
    return true;
};
// Ticks exactly the boxes of a group whose values are listed.
window.tick = (group, values) => {
    for (const box of document.querySelectorAll(group + ' input[type=checkbox]'))
        if (box.checked !== values.includes(box.value)) box.click();
    return true;
};
)";

/// Whether a person sees the element: inside the window and every scrolled box around it, and under nothing else.
inline constexpr char in_view_helper[] = R"(
window.inView = (selector) => {
    const element = document.querySelector(selector);
    if (!element) return false;
    const shown = element.getBoundingClientRect();
    if (shown.height === 0 || shown.top < 0 || shown.bottom > innerHeight) return false;
    for (let box = element.parentElement; box; box = box.parentElement) {
        if (!/(auto|scroll)/.test(getComputedStyle(box).overflowY)) continue;
        const area = box.getBoundingClientRect();
        if (shown.top < area.top - 1 || shown.bottom > area.bottom + 1) return false;
    }
    const hit = document.elementFromPoint(shown.left + Math.min(shown.width / 2, 20), shown.top + shown.height / 2);
    return !!hit && element.contains(hit);
};
)";

}  // namespace talvoran::test
