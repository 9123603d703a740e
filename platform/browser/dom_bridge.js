// Helpers the browser adapter runs in the page, in an isolated script world.
// They give the program two things the engine does not: late binding by
// member name without regard to case, and the page markup in the form the
// program's markers expect (upper-case tag names, unquoted attribute values,
// "&amp;" inside attribute values).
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

    const VOID = new Set(['AREA', 'BASE', 'BR', 'COL', 'EMBED', 'HR', 'IMG', 'INPUT', 'LINK',
        'META', 'PARAM', 'SOURCE', 'TRACK', 'WBR', 'BASEFONT', 'BGSOUND', 'FRAME', 'KEYGEN']);
    const RAW = new Set(['SCRIPT', 'STYLE', 'XMP', 'IFRAME', 'NOEMBED', 'NOFRAMES', 'PLAINTEXT', 'NOSCRIPT']);

    function attributeValue(value) {
        const escaped = value.replace(/&/g, '&amp;');
        if (!/[\s"'`<>]/.test(value))
            return escaped;
        return '"' + escaped.replace(/"/g, '&quot;') + '"';
    }

    function text(value) {
        return value.replace(/&/g, '&amp;').replace(/\u00a0/g, '&nbsp;')
            .replace(/</g, '&lt;').replace(/>/g, '&gt;');
    }

    function serialize(node, out, rawParent) {
        switch (node.nodeType) {
        case Node.ELEMENT_NODE: {
            const tag = node.tagName.toUpperCase();
            out.push('<', tag);
            for (const attr of node.attributes) {
                out.push(' ', attr.name);
                if (attr.value !== '')
                    out.push('=', attributeValue(attr.value));
            }
            out.push('>');
            if (VOID.has(tag))
                return;
            const children = tag === 'TEMPLATE' ? node.content.childNodes : node.childNodes;
            for (const child of children)
                serialize(child, out, RAW.has(tag));
            out.push('</', tag, '>');
            return;
        }
        case Node.TEXT_NODE:
            out.push(rawParent ? node.data : text(node.data));
            return;
        case Node.COMMENT_NODE:
            out.push('<!--', node.data, '-->');
            return;
        default:
            return;
        }
    }

    function innerMarkup() {
        const root = document.documentElement;
        if (!root)
            throw new Error('The document has no root element');
        const out = [];
        for (const child of root.childNodes)
            serialize(child, out, false);
        return out.join('');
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
        innerMarkup: () => wrap(innerMarkup),
    };
})();
