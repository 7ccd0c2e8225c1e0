import DOMPurify from 'dompurify';

// Stored report texts are HTML that anyone with the database could have written: every showing and every save goes
// through this one list, which keeps formatting and drops scripts, handlers, frames, forms and outside addresses.
const allowed = {
    ALLOWED_TAGS: ['p', 'br', 'div', 'span', 'b', 'strong', 'i', 'em', 'u', 's', 'sub', 'sup', 'ul', 'ol', 'li',
        'table', 'thead', 'tbody', 'tr', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'blockquote', 'pre', 'hr', 'font'],
    ALLOWED_ATTR: ['colspan', 'rowspan', 'align', 'color', 'size'],
    ALLOW_DATA_ATTR: false,
};

export function cleanHtml(html: string): string {
    return DOMPurify.sanitize(html, allowed);
}

/// Plain text as HTML that shows it unchanged, line breaks included.
export function textAsHtml(text: string): string {
    const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    return escaped.split('\n').map((line) => `<p>${line || '<br>'}</p>`).join('');
}
