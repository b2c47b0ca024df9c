// The look of the voice module in the real program (the test build against the voice service for tests):
// computed styles against the table of its style clauses and breakpoints at window sizes on both sides of
// each breakpoint, colours in both themes: the entry form, the live feed with a card of many players, the
// incoming-call dialog, a live room, its room code, the room with many seats, and the pairing view.
// Pictures of a live room at the default and the smallest window go to the run's output folder.
// Runs in a network namespace of its own (CTest): the service binds the voice host's port.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, programWindow } from "./harness.mjs";
import { startVoiceSide } from "./voiceSides.mjs";
import { measureTable, picturesAt } from "./styleTable.mjs";
import { issueCertificate } from "../voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../voice-service/src/service.mjs";
import { seededPlayers } from "../voice-service/src/store.mjs";
import { pairCodes } from "../voice-service/src/routes/ticket.mjs";

const [lera, max] = seededPlayers;
const shots = join(process.env.MORVAST_E2E_OUTPUT ?? "test-output", "screenshots", "voiceStyles");
const welcome = { age: 27, gender: "female" };
const TITLE = "Вечер в Dota";
let display;
let service;
let side;
let window;

// Seats that no program holds, as other players' would look in the room's state (the room made big enough).
function addSeats(room, names) {
  room.capacity = 8;
  for (const name of names) {
    room.seats.push({ uid: `u${name}`, player: `p${name}`, name, token: `t${name}`, ready: true, rating: { sum: 9, count: 2 } });
  }
}

const headerRows = [
  ["scale rule", "", "html", "font-size", "=clamp(16px, min(1.56vw, 2.72vh), 19px)"],
  ["voice header 3.15rem under the bar", "", ".callView > header", "height", "3.15rem"],
  ["no brand in the voice header under the bar", "", ".callView > header .brand", "display", "none"],
  ["voice header", "w > 1150", ".callView > header", "padding", "0px 1.15rem"],
  ["≤1150 voice header", "w <= 1150", ".callView > header", "padding", "0px 0.8rem"],
  ["≤1150 voice header gap", "w <= 1150", ".callView > header", "gap", "0.55rem"],
];

const entryRows = [
  ...headerRows,
  ["entry form", "", ".pilot .invite", "width", "23rem"],
  ["entry form", "", ".pilot .invite", "border-top-left-radius", "1.7rem"],
  ["entry form place", "", ".pilot .invite", "margin-top", "=clamp(0.6rem, (100vh - 36rem) / 2, 9rem)"],
  ["entry form", "h > 780", ".pilot .invite", "padding", "1.75rem"],
  ["≤780 entry form", "h <= 780", ".pilot .invite", "padding", "1.25rem"],
  ["≤780 entry form gaps", "h <= 780", ".pilot .invite", "gap", "0.62rem"],
  ["≤780 entry form icon", "h <= 780", ".pilot .invite > svg", "width", "2rem"],
  ["entry form", "", ".pilot .invite", "background-color", { dark: "#251f28", light: "#fffdfc" }],
];

const feedRows = [
  ["live feed deck", "h > 720", ".feed .carousel", "margin-top", "=max(0.72rem, (100vh - 36rem) * 0.38)"],
  ["≤720 live feed deck", "h <= 720", ".feed .carousel", "margin-top", "0.58rem"],
  ["live feed status", "h > 720", ".feed .feedStatus", "margin-top", "0.8rem"],
  ["≤720 live feed status", "h <= 720", ".feed .feedStatus", "margin-top", "0.23rem"],
  ["live card width", "", ".feed .carousel > .room", "width", "=clamp(20rem, 30.3vw, 22.5rem)"],
  ["compactFaces initials", "", ".compactFaces .previewPlayer .initial", "width", "2rem"],
  ["compactFaces initials", "", ".compactFaces .previewPlayer .initial", "height", "2rem"],
  ["compactFaces columns", "", ".compactFaces .previewPlayer", "width", "3.7rem"],
];

const ringRows = [
  ["incoming-call dialog", "", "dialog.ringingDialog", "width", "=min(21.4rem, 88vw)"],
  ["its hair-line border", "", "dialog.ringingDialog > section", "border-top-width", "1px"],
  ["its hair line", "", "dialog.ringingDialog > section", "border-top-color", { dark: "#493c48", light: "#d9cdda" }],
  [
    "its glow",
    "",
    "dialog.ringingDialog > section",
    "background-image",
    { dark: "radial-gradient(circle at 50% 28%, #423143, rgba(0, 0, 0, 0) 60%), none", light: "radial-gradient(circle at 50% 28%, #f4edf3, rgba(0, 0, 0, 0) 60%), none" },
  ],
  ["caller's face", "", ".ringFace", "width", "4.9rem"],
  ["caller's face", "", ".ringFace", "background-color", { dark: "#302932", light: "#f0e9ee" }],
  ["face isolates the rings", "", ".ringFace", "isolation", "isolate"],
  ["inner ring", "", ".ringFace::before", "top", "-0.38rem"],
  ["inner ring at 24 %", "", ".ringFace::before", "border-top-color", "#ffd7723d"],
  ["outer ring", "", ".ringFace::after", "top", "-0.82rem"],
  ["outer ring at 13 %", "", ".ringFace::after", "border-top-color", "#ffd77221"],
  ["rings behind the picture", "", ".ringFace::before", "z-index", "-1"],
  ["rings pulse", "", ".ringFace::before", "animation-name", "ringPulse"],
  ["rings pulse", "", ".ringFace::before", "animation-duration", "1.85s"],
  ["outer ring later", "", ".ringFace::after", "animation-delay", "0.32s"],
  ["caller's name", "", ".ringPanel h3", "font-size", "1.45rem"],
  ["call buttons", "", ".ringButtons button", "height", "2.45rem"],
];

const roomRows = [
  ...headerRows,
  ["live room placed like the lobby", "", ".lobby.network", "top", "3.35rem"],
  ["live room", "", ".lobby.network", "left", "5.14rem"],
  ["live room", "", ".lobby.network", "display", "grid"],
  ["live room", "", ".lobby.network", "max-width", "81rem"],
  ["live room title", "w > 1260", ".callView .roomTitle", "max-width", "none"],
  ["≤1260 live room title", "w <= 1260", ".callView .roomTitle", "max-width", "28vw"],
  ["seat captions", "w > 1260", ".network .seat > p", "font-size", "=caption"],
  ["≤1260 seat captions", "w <= 1260", ".network .seat > p", "font-size", "0.63rem"],
  ["voice seat tag", "w > 1150", ".network .levelTag", "font-size", "0.68rem"],
  ["≤1150 voice seat tag", "w <= 1150", ".network .levelTag", "font-size", "0.61rem"],
  ["voice conversation", "h > 670", ".network > .conversation", "gap", "0.8rem"],
  ["≤670 voice conversation", "h <= 670", ".network > .conversation", "gap", "0.25rem"],
  ["room description", "h > 740", ".network .roomNote", "display", "block"],
  ["≤740 room description hidden", "h <= 740", ".network .roomNote", "display", "none"],
  ["faces isolate their rings", "", ".network .seat .portrait", "isolation", "isolate"],
  ["level bar", "", ".network .seat .inputBar", "height", "0.28rem"],
  ["level bar track", "", ".network .seat .inputBar", "background-color", { dark: "#493f4d", light: "#d2c4ce" }],
];

const codeRows = [
  ["room code", "", ".roomCode", "font-size", "1.4rem"],
  ["room code", "", ".roomCode", "font-weight", "850"],
  ["room code", "", ".roomCode", "letter-spacing", "=0.08 * 1.4rem"],
  ["room code", "", ".roomCode", "text-align", "center"],
  ["room code gold", "", ".roomCode", "color", { dark: "#ffd772", light: "#875108" }],
  ["room code on --mid", "", ".roomCode", "background-color", { dark: "#302932", light: "#f0e9ee" }],
];

const manyRows = [
  ["many-seat portraits", "h > 670", ".seats.many .portrait", "width", "=min(3.6rem, 8.4vh)"],
  ["≤670 many-seat portraits", "h <= 670", ".seats.many .portrait", "width", "7.2vh"],
  ["many seats without level bars", "", ".seats.many .inputBar", "display", "none"],
  ["many seats without captions", "", ".seats.many .seat > p", "display", "none"],
  ["many-seat tags", "h > 720", ".seats.many .levelTag", "padding", "0.15rem 0.45rem"],
  ["≤720 many-seat tags", "h <= 720", ".seats.many .levelTag", "padding", "0.2rem 0.35rem"],
  ["many-seat tags pushed out", "h > 720", ".seats.many .levelTag", "@shift", "28% -28%"],
  ["≤720 many-seat tags pushed out less", "h <= 720", ".seats.many .levelTag", "@shift", "15% -15%"],
];

const pairRows = [
  ...headerRows,
  ["pairing view place", "", ".pilot .pair", "margin-top", "=clamp(1.25rem, (100vh - 29rem) / 2, 13rem)"],
  ["pairing view", "h > 700", ".pilot .pair", "gap", "1.2rem"],
  ["≤700 pairing view", "h <= 700", ".pilot .pair", "gap", "0.6rem"],
  ["pair seats", "", ".pilot .seats > .seat", "width", "14rem"],
  ["empty seat", "", ".pilot .vacant", "width", "7.34rem"],
  ["empty seat sign", "", ".pilot .vacant svg", "width", "2.5rem"],
  ["empty seat", "", ".pilot .vacant", "background-color", { dark: "#251f28", light: "#fffdfc" }],
];

before(async () => {
  mkdirSync(shots, { recursive: true });
  const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
  service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
  display = await startDisplay();
  side = await startVoiceSide({ display: display.display, hz: 440, stored: { "morvast.intro.v1": JSON.stringify(welcome) }, shots });
  const win = programWindow({ display: display.display, page: side.page, shots });
  window = { display: display.display, id: win.id, page: side.page, screenshot: win.screenshot };
});

after(async () => {
  await side?.stop();
  await service?.close();
  display?.stop();
});

test("the voice module's views hold their style table at every size", async () => {
  const states = [
    {
      name: "entry form",
      enter: async () => {
        await side.click("button.pilotButton");
        await side.present(".pilot .invite");
      },
      rows: entryRows,
    },
    {
      name: "live feed",
      enter: async () => {
        const grant = service.act("/rooms", max.code, "create", { name: "Макс", ...welcome, title: "Ночной рейд", description: "", capacity: 8, tags: [], purposes: [] });
        addSeats(service.store.liveRooms.get(grant.key), ["Оля", "Дима"]);
        await side.fill(".invite input[required]", "Лера");
        await side.fill('.invite input[type="password"]', lera.code);
        await side.click('.invite button[type="submit"]');
        await side.present(".feed .compactFaces .previewPlayer", 30000);
      },
      rows: feedRows,
    },
    {
      name: "incoming call",
      enter: async () => {
        service.controls.ring(max.id, lera.id);
        await side.present("dialog.ringingDialog .ringFace", 30000);
      },
      rows: ringRows,
    },
    {
      name: "live room",
      enter: async () => {
        await side.click("dialog.ringingDialog .ringButtons button.coral");
        await side.absent("dialog.ringingDialog");
        await side.clickText(".feed .feedBar button", "Создать комнату");
        await side.fill('.createRoom input[name="title"]', TITLE);
        await side.fill('.createRoom input[name="description"]', "Ищем двоих");
        await side.click('.createRoom button[type="submit"]');
        await side.textIs(".callView .roomTitle h2", TITLE, 60000);
        addSeats([...service.store.liveRooms.values()].find((room) => room.title === TITLE), ["Ваня"]);
        await side.present(".network .seat .levelTag", 30000);
      },
      rows: roomRows,
    },
    {
      name: "room code",
      enter: async () => {
        await side.clickText(".callView .inviteActions button", "Добавить по коду");
        await side.present("dialog .roomCode", 30000);
      },
      rows: codeRows,
    },
    {
      name: "many seats",
      enter: async () => {
        await side.click('dialog[open] button[aria-label="Закрыть"]');
        await side.absent("dialog[open]");
        addSeats([...service.store.liveRooms.values()].find((room) => room.title === TITLE), ["Оля", "Дима", "Саша"]);
        await side.present(".seats.many .levelTag", 30000);
      },
      rows: manyRows,
    },
  ];
  const failures = await measureTable({ window, page: side.page, setTheme: side.setTheme, states });
  assert.ok(failures.length === 0, `${failures.length} rows do not hold:\n${failures.join("\n")}`);
});

test("pictures of a live room with many seats at the default and the smallest window", async () => {
  await picturesAt(window, "live-room");
});

test("the pairing view holds its style table at every size", async () => {
  await side.clickText(".callView .controls button", "Выйти");
  await side.present(".feed .feedBar", 30000);
  await side.click('.callView header button[aria-label="Закрыть"]');
  await side.absent(".pilot");
  const failures = await measureTable({
    window,
    page: side.page,
    setTheme: side.setTheme,
    states: [
      {
        name: "pairing view",
        enter: async () => {
          await side.click("button.pairLink");
          await side.fill('.invite input[type="password"]', pairCodes[0].code);
          await side.click('.invite button[type="submit"]');
          await side.textIs(".callView .pair h2", "Ждём собеседника", 30000);
        },
        rows: pairRows,
      },
    ],
  });
  assert.ok(failures.length === 0, `${failures.length} rows do not hold:\n${failures.join("\n")}`);
});
