// The live view: frames arrive as JPEG messages on the WebSocket "live",
// the status box's facts as JSON text messages. Nothing is sent back.
(function () {
  "use strict";
  // The token as the server reads it: percent-escapes decoded, "+" kept as
  // it is (URLSearchParams would make it a blank, which no token holds).
  function tokenOf(search) {
    for (const part of search.replace(/^\?/, "").split("&")) {
      const eq = part.indexOf("=");
      if ((eq < 0 ? part : part.slice(0, eq)) !== "token")
        continue;
      try {
        return decodeURIComponent(eq < 0 ? "" : part.slice(eq + 1));
      } catch (e) {
        return null;
      }
    }
    return null;
  }
  const token = tokenOf(location.search);
  const query = token === null ? "" : "?token=" + encodeURIComponent(token);
  const picture = document.getElementById("picture");
  const notice = document.getElementById("notice");
  document.getElementById("snapshot").href = "snapshot.png" + query;
  // The picture shown now, at once; the feed's frames follow it.
  picture.src = "snapshot.png" + query;

  let shownUrl = null;
  let frames = 0;
  let rateStart = performance.now();

  function text(id, value) {
    document.getElementById(id).textContent = value === null || value === undefined || value === "" ? "—" : value;
  }

  function showFacts(facts) {
    text("device", facts.device);
    text("frame", facts.frame);
    text("range", typeof facts.rangeMetres === "number" ? facts.rangeMetres.toFixed(1) + " m" : null);
    text("time", facts.time);
    text("state", facts.loss ? facts.state + " (" + facts.loss + ")" : facts.state);
    text("link", facts.linkHealth || "ok");
    const playing = facts.playing && facts.playback;
    document.getElementById("playback").hidden = !playing;
    document.getElementById("playback-label").hidden = !playing;
    if (playing)
      text("playback", facts.playback.frame + " / " + (facts.playback.frames === null ? "…" : facts.playback.frames));
  }

  function showFrame(blob) {
    const url = URL.createObjectURL(blob);
    const previous = shownUrl;
    shownUrl = url;
    picture.src = url;
    if (previous !== null)
      URL.revokeObjectURL(previous);
    frames += 1;
    const now = performance.now();
    if (now - rateStart >= 2000) {
      text("rate", (frames * 1000 / (now - rateStart)).toFixed(1) + " frames/s");
      frames = 0;
      rateStart = now;
    }
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    const socket = new WebSocket(scheme + location.host + "/live" + query);
    let opened = false;
    socket.binaryType = "blob";
    socket.onopen = function () { opened = true; notice.textContent = ""; };
    socket.onmessage = function (event) {
      if (typeof event.data === "string")
        showFacts(JSON.parse(event.data));
      else
        showFrame(event.data);
    };
    socket.onclose = function (event) {
      // 1008: refused for good (wrong token); otherwise try again.
      if (event.code === 1008) {
        notice.textContent = "Refused: " + (event.reason || "not allowed");
        return;
      }
      // Refused before the upgrade (all places taken, or no entry): the
      // browser is not told why, so the page says what it can be.
      if (!opened) {
        notice.textContent = "Cannot watch now: all places may be taken. Trying again…";
        setTimeout(connect, 5000);
        return;
      }
      notice.textContent = event.reason ? event.reason : "Connection lost; reconnecting…";
      setTimeout(connect, event.code === 1013 ? 5000 : 2000);
    };
  }

  fetch("status.json" + query, { cache: "no-store" })
    .then(function (answer) { return answer.ok ? answer.json() : null; })
    .then(function (facts) { if (facts) showFacts(facts); })
    .catch(function () {});
  connect();
})();
