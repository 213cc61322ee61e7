
(function () {
  var handlers = Object.create(null);
  var send = window.__qorSend;
  delete window.__qorSend;
  window.qor = Object.freeze({
    emit: function (name, data) {
      send(String(name), JSON.stringify(data === undefined ? null : data));
    },
    on: function (name, handler) {
      (handlers[name] || (handlers[name] = [])).push(handler);
    },
    _dispatch: function (name, json) {
      var value = JSON.parse(json);
      var list = handlers[name];
      if (!list) return;
      list = list.slice();
      for (var i = 0; i < list.length; i++) {
        try {
          list[i](value);
        } catch (e) {
          console.error(e);
        }
      }
    }
  });
})();
