(function () {
  var binding = window.__qorBinding, navigate = window.__qorNavigate, stringify = JSON.stringify;
  delete window.__qorBinding;
  delete window.__qorNavigate;
  if (window !== window.top || typeof binding !== 'function') return;
  window.__qorSend = function (name, data) {
    if (arguments.length !== 2 || typeof name !== 'string' || typeof data !== 'string') {
      throw new Error('qor.emit(name, data)');
    }
    binding(stringify([name, data]));
  };
  if (typeof navigate !== 'function' || !window.navigation) return;
  window.navigation.addEventListener('navigate', function (e) {
    var url = e.destination.url;
    if (!e.cancelable || e.destination.sameDocument || e.downloadRequest !== null || /^(https?|file):/i.test(url)) {
      return;
    }
    e.preventDefault();
    navigate(stringify([url, e.userInitiated]));
  });
})();
