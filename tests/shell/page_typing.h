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
// Ticks exactly the boxes of a group whose values are listed.
window.tick = (group, values) => {
    for (const box of document.querySelectorAll(group + ' input[type=checkbox]'))
        if (box.checked !== values.includes(box.value)) box.click();
    return true;
};
)";

}  // namespace talvoran::test
