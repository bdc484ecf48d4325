// The shell's global interface. Injected at document start into the application's own
// page only. The per-run key lives in this closure and nowhere else in the page.
(function () {
  "use strict";
  if (window.__NORV_INTERNALS__) return;
  var RUN_KEY = "__NORV_RUN_KEY__";
  // The host name of the account service the shell signs in at; empty when it has none.
  var ACCOUNT_HOST = "__NORV_ACCOUNT_HOST__";
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.norv;
  var listeners = new Map();
  var nextListenerId = 1;

  // The largest message the shell reads, in UTF-8 bytes. A larger one is refused here,
  // with the shell's own words, before it is posted: the shell would copy it whole before
  // it could refuse it, and the window would stand still meanwhile.
  var MESSAGE_CAP = Number("__NORV_MESSAGE_CAP__");

  // The message's size in UTF-8 bytes, as the shell receives it. JSON text holds no lone
  // surrogates, so a pair is one four-byte character.
  function utf8Bytes(text) {
    if (/^[\u0000-\u007f]*$/.test(text)) return text.length;
    var bytes = 0;
    for (var i = 0; i < text.length; i++) {
      var unit = text.charCodeAt(i);
      if (unit < 0x80) bytes += 1;
      else if (unit < 0x800) bytes += 2;
      else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < text.length) {
        bytes += 4;
        i++;
      } else bytes += 3;
    }
    return bytes;
  }

  function tooLarge(message) {
    // Every code unit is at least one byte and at most three, so only a message between a
    // third of the cap and the cap needs counting to know that it fits.
    if (message.length * 3 <= MESSAGE_CAP) return null;
    var bytes = utf8Bytes(message);
    if (bytes <= MESSAGE_CAP) return null;
    return "invalid message from the page: it is " + bytes + " bytes long, more than the " + MESSAGE_CAP +
      " a message may be";
  }

  function post(kind, cmd, args) {
    if (!channel) return Promise.reject("the shell is not available");
    var message = JSON.stringify({ key: RUN_KEY, kind: kind, cmd: cmd, args: args === undefined ? {} : args });
    var refusal = tooLarge(message);
    if (refusal) return Promise.reject(refusal);
    return channel.postMessage(message).then(function (reply) {
      var answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  function invoke(cmd, args) {
    var kind = typeof cmd === "string" && cmd.indexOf("plugin:") === 0 ? "platform" : "command";
    return post(kind, cmd, args);
  }

  function listen(event, handler) {
    var id = nextListenerId++;
    return invoke("plugin:event|listen", { event: event, handler: id }).then(function () {
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, handler);
      return function unlisten() {
        var forEvent = listeners.get(event);
        if (forEvent) forEvent.delete(id);
        return invoke("plugin:event|unlisten", { event: event, eventId: id }).catch(function () {});
      };
    });
  }

  function dispatchEvent(event, payload) {
    var forEvent = listeners.get(event);
    if (!forEvent) return;
    forEvent.forEach(function (handler, id) {
      try {
        handler({ event: event, id: id, payload: payload });
      } catch (error) {
        console.error(error);
      }
    });
  }

  var currentWindow = {
    label: "main",
    minimize: function () { return invoke("plugin:window|minimize", { label: "main" }); },
    toggleMaximize: function () { return invoke("plugin:window|toggle_maximize", { label: "main" }); },
    close: function () { return invoke("plugin:window|close", { label: "main" }); },
    startDragging: function () { return invoke("plugin:window|start_dragging", { label: "main" }); },
    setFocus: function () { return invoke("plugin:window|set_focus", { label: "main" }); },
    isMaximized: function () { return invoke("plugin:window|is_maximized", { label: "main" }); },
  };

  Object.defineProperty(window, "__NORV_INTERNALS__", {
    value: Object.freeze({ invoke: invoke, dispatchEvent: dispatchEvent, accountHost: ACCOUNT_HOST }),
    writable: false,
    configurable: false,
  });

  var api = {
    core: { invoke: invoke },
    event: {
      listen: listen,
      emit: function (event, payload) { return invoke("plugin:event|emit", { event: event, payload: payload }); },
    },
    app: {
      getVersion: function () { return invoke("plugin:app|version"); },
      getName: function () { return invoke("plugin:app|name"); },
      getIdentifier: function () { return invoke("plugin:app|identifier"); },
    },
    window: { getCurrentWindow: function () { return currentWindow; } },
    webviewWindow: { getCurrentWebviewWindow: function () { return currentWindow; } },
    dpi: {}, image: {}, menu: {}, mocks: {}, path: {}, tray: {}, webview: {},
  };
  Object.defineProperty(window, "__NORV__", { value: api, writable: false, configurable: false });

  // Drag regions: a press of the main button moves the window, a double click toggles
  // maximize. Controls inside a region keep their own clicks.
  function inDragRegion(target) {
    var node = target;
    while (node && node.nodeType === 1) {
      if (node.hasAttribute("data-norv-drag-region")) return true;
      if (/^(BUTTON|INPUT|SELECT|TEXTAREA|A)$/.test(node.tagName)) return false;
      node = node.parentElement;
    }
    return false;
  }
  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0 || e.detail > 1 || !inDragRegion(e.target)) return;
    e.preventDefault();
    invoke("plugin:window|start_dragging").catch(function () {});
  });
  document.addEventListener("dblclick", function (e) {
    if (!inDragRegion(e.target)) return;
    invoke("plugin:window|internal_toggle_maximize").catch(function () {});
  });
})();
