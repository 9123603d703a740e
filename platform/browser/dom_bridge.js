// Helpers the browser adapter runs in the page, in an isolated script world.
// They give the program late binding by member name without regard to case,
// which the engine does not, and the markup of the document's root element.
(function () {
    'use strict';
    if (window.__pevo)
        return;

    function findMember(obj, name) {
        if (name in Object(obj))
            return name;
        const lower = name.toLowerCase();
        for (const key in obj) {
            if (key.toLowerCase() === lower)
                return key;
        }
        for (let o = obj; o !== null && o !== undefined; o = Object.getPrototypeOf(o)) {
            for (const key of Object.getOwnPropertyNames(o)) {
                if (key.toLowerCase() === lower)
                    return key;
            }
        }
        return null;
    }

    function describe(path) { return path.length ? path.join('.') : 'the browser'; }

    // Runs a chain of steps from the control's automation object:
    // {get: name}, {call: name, args: [...]}, {set: name, value: v}.
    function late(steps) {
        let current = { Document: document };
        const path = [];
        for (const step of steps) {
            // Not typeof: document.all reports itself as undefined.
            if (current === null || current === undefined || Object(current) !== current)
                throw new Error(describe(path) + ' is not an object');
            const name = step.get || step.call || step.set;
            const key = findMember(current, name);
            if (key === null)
                throw new Error("Method '" + name + "' not supported by automation object " + describe(path));
            if (step.get) {
                current = current[key];
                path.push(key);
            } else if (step.call) {
                if (typeof current[key] !== 'function')
                    throw new Error(describe(path.concat(key)) + ' is not a method');
                const args = step.args || [];
                current = current[key].apply(current, args);
                path.push(key + '(' + args.map(a => JSON.stringify(a)).join(', ') + ')');
            } else {
                current[key] = step.value;
                current = undefined;
            }
        }
        if (current === undefined || current === null)
            return null;
        return Object(current) === current ? true : current;
    }

    function innerHtml() {
        const root = document.documentElement;
        if (!root)
            throw new Error('The document has no root element');
        return root.innerHTML;
    }

    // Elements serialised whole: their content is written raw, lives
    // elsewhere (template) or under other rules (foreign elements).
    const kWhole = new Set(['script', 'style', 'xmp', 'iframe', 'noembed', 'noframes',
        'plaintext', 'noscript', 'template', 'textarea', 'title']);

    // The markup inside the root element as innerHtml() gives it, but only as
    // far as start, and end after it, have appeared: elements are opened and
    // gone through child by child in the order the serialiser writes them,
    // so the result is always a prefix of innerHtml() (all of it when the
    // markers never both appear).
    function innerHtmlUntil(start, end) {
        const root = document.documentElement;
        if (!root)
            throw new Error('The document has no root element');
        const holder = document.createElement('div');
        let text = '';
        let startAt = -1;
        let searched = 0;
        const found = () => {
            if (startAt < 0) {
                startAt = text.indexOf(start, Math.max(0, searched - start.length));
                searched = text.length;
                if (startAt < 0)
                    return false;
                searched = startAt + start.length;
            }
            const endAt = text.indexOf(end, Math.max(startAt + start.length, searched - end.length));
            searched = text.length;
            return endAt >= 0;
        };
        const walk = parent => {
            for (const node of parent.childNodes) {
                const opens = node.nodeType === Node.ELEMENT_NODE
                    && node.namespaceURI === 'http://www.w3.org/1999/xhtml'
                    && !kWhole.has(node.localName) && node.hasChildNodes();
                if (opens) {
                    const shell = node.cloneNode(false).outerHTML;
                    const endTag = '</' + node.localName + '>';
                    text += shell.endsWith(endTag) ? shell.slice(0, -endTag.length) : shell;
                    if (walk(node))
                        return true;
                    text += endTag;
                } else if (node.nodeType === Node.ELEMENT_NODE) {
                    text += node.outerHTML;
                } else {
                    holder.textContent = '';
                    holder.appendChild(node.cloneNode(false));
                    text += holder.innerHTML;
                }
                if (found())
                    return true;
            }
            return false;
        };
        walk(root);
        return text;
    }

    function wrap(fn) {
        try {
            return { ok: true, value: fn() };
        } catch (e) {
            return { ok: false, error: String(e && e.message ? e.message : e) };
        }
    }

    window.__pevo = {
        late: steps => wrap(() => late(steps)),
        innerHtml: () => wrap(innerHtml),
        innerHtmlUntil: (start, end) => wrap(() => innerHtmlUntil(start, end)),
    };
})();
