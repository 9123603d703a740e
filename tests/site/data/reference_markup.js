// The page markup in the form the friend-page markers are written for, made
// by walking the document: the plain, obviously right way the fast C++
// rewrite of the engine's own markup is checked against.
(function () {
    'use strict';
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

    return innerMarkup();
})()
