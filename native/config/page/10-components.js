// Namespaces of the shell's components. Each is added only when the core object exists.
(function () {
  "use strict";
  var api = window.__NORV__;
  if (!api) return;
  var invoke = api.core.invoke;

  function Store(rid, path) {
    this.rid = rid;
    this.path = path;
  }
  ["get", "has", "delete", "keys", "values", "entries", "length", "clear", "reset", "save", "reload"].forEach(
    function (name) {
      Store.prototype[name] = function (key) {
        var args = { rid: this.rid };
        if (key !== undefined) args.key = key;
        return invoke("plugin:store|" + name, args);
      };
    },
  );
  Store.prototype.set = function (key, value) {
    return invoke("plugin:store|set", { rid: this.rid, key: key, value: value });
  };

  api.store = {
    load: function (path, options) {
      return invoke("plugin:store|load", { path: path, options: options || {} }).then(function (rid) {
        return new Store(rid, path);
      });
    },
  };
  api.autostart = {
    enable: function () { return invoke("plugin:autostart|enable"); },
    disable: function () { return invoke("plugin:autostart|disable"); },
    isEnabled: function () { return invoke("plugin:autostart|is_enabled"); },
  };
  api.deepLink = { getCurrent: function () { return invoke("plugin:deep-link|get_current"); } };
  api.dialog = {
    message: function (message, options) { return invoke("plugin:dialog|message", { message: message, options: options || {} }); },
    open: function (options) { return invoke("plugin:dialog|open", { options: options || {} }); },
    save: function (options) { return invoke("plugin:dialog|save", { options: options || {} }); },
  };
  api.notification = {
    isPermissionGranted: function () { return invoke("plugin:notification|is_permission_granted"); },
    requestPermission: function () { return invoke("plugin:notification|request_permission"); },
    sendNotification: function (options) {
      var o = typeof options === "string" ? { title: options } : options;
      return invoke("plugin:notification|notify", { options: o });
    },
  };
  api.os = {
    platform: function () { return invoke("plugin:os|platform"); },
    arch: function () { return invoke("plugin:os|arch"); },
    family: function () { return invoke("plugin:os|family"); },
    version: function () { return invoke("plugin:os|version"); },
    type: function () { return invoke("plugin:os|os_type"); },
    locale: function () { return invoke("plugin:os|locale"); },
    exeExtension: function () { return invoke("plugin:os|exe_extension"); },
  };
  api.windowState = {
    saveWindowState: function () { return invoke("plugin:window-state|save_window_state"); },
    restoreState: function () { return invoke("plugin:window-state|restore_state"); },
  };
})();
