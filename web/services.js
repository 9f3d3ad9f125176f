// The game's outside services in a page (kits/page_kits.cpp): the store link in a new tab,
// and call-backs through the browser's notifications while the page is hidden.
Module.raftServices = (function () {
  var timers = [];
  var told = {};  // what was said once already
  var asking = false;  // waiting for the player's gesture

  function sayOnce(key, text) {
    if (told[key]) return;
    told[key] = true;
    console.info('notifications: ' + text);
  }

  function available() {
    return typeof Notification === 'function';
  }

  // A browser asks the player only in answer to a tap or a key; the game registers at its
  // start, so the question waits for the player's next one.
  function askOnGesture() {
    if (!available()) {
      sayOnce('none', 'this browser has none; no call-backs are made');
      return;
    }
    if (Notification.permission === 'denied') {
      sayOnce('denied', 'refused for this page; no call-backs are made');
      return;
    }
    if (Notification.permission !== 'default' || asking) return;
    asking = true;
    var events = ['pointerdown', 'keydown', 'touchend'];
    function ask() {
      events.forEach(function (name) { document.removeEventListener(name, ask, true); });
      asking = false;
      if (Notification.permission !== 'default') return;
      var answered = function (answer) { sayOnce('answer', 'the player answered ' + answer); };
      try {
        // Older browsers answer through a callback only, and return nothing.
        var asked = Notification.requestPermission(answered);
        if (asked && asked.then) asked.then(answered, function () {});
      } catch (e) {
        sayOnce('ask', 'the browser would not ask (' + e + '); no call-backs are made');
      }
    }
    events.forEach(function (name) { document.addEventListener(name, ask, true); });
  }

  function withdraw() {
    timers.forEach(clearTimeout);
    timers = [];
  }

  var day = 24 * 60 * 60 * 1000;

  function fire(callback) {
    // A player looking at the page is playing: nothing is shown over the game.
    if (document.visibilityState === 'hidden' && available()
        && Notification.permission === 'granted') {
      try {
        new Notification(callback.title, { body: callback.body });
      } catch (e) {
        sayOnce('show', 'the browser would not show one (' + e + ')');
      }
    }
    if (callback.daily) later(callback, day);
  }

  function later(callback, ms) {
    // A timer takes at most about 24.8 days; a longer wait is taken in steps.
    var most = 0x7fffffff;
    var step = Math.min(ms, most);
    timers.push(setTimeout(function () {
      if (ms > most) later(callback, ms - most); else fire(callback);
    }, step));
  }

  // The last schedule the game left with replaces the one before.
  function hand(callbacks) {
    withdraw();
    if (!available() || Notification.permission !== 'granted') return;
    callbacks.forEach(function (callback) { later(callback, callback.after); });
  }

  // A new tab without a way back into this page. With 'noopener' the browser tells nothing
  // of the tab it made, so a blocked one is known beforehand: pop-ups are let through only
  // just after the player's tap.
  function openLink(url) {
    if (navigator.userActivation && !navigator.userActivation.isActive) return 0;
    try {
      window.open(url, '_blank', 'noopener');
      return 1;
    } catch (e) {
      console.info('link not opened: ' + e);
      return 0;
    }
  }

  return { askOnGesture: askOnGesture, hand: hand, withdraw: withdraw, openLink: openLink };
})();
