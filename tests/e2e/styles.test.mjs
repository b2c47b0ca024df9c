// The look of the main page in the real program: computed styles against the table of the views' style
// clauses and the breakpoints, at window sizes on both sides of each breakpoint, colours in both themes,
// in every view the demo shows (rooms deck and table, messages, groups, a room, and the views beside an
// in-call bar). Pictures of the lobby, the messages and a room at the default and the smallest window go to
// the run's output folder for a person to look at.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, launch, openWelcomedPage, programWindow } from "./harness.mjs";
import { pageActions } from "./pageActions.mjs";
import { measureTable, picturesAt } from "./styleTable.mjs";

const shots = join(process.env.MORVAST_E2E_OUTPUT, "screenshots", "styles");
const CARD = "clamp(20rem, 30.3vw, 22.5rem)";
const SPREAD = `min(0.9 * ${CARD}, 41vw - 0.53 * ${CARD})`;
const NARROW = "w <= 1100 || h <= 740";
let display;
let program;
let page;
let actions;
let window;

// Every view: the frame under the window bar, the header and the rail.
const frameRows = [
  ["scale rule", "", "html", "font-size", "=clamp(16px, min(1.56vw, 2.72vh), 19px)"],
  ["window bar 32 px", "", ".windowBar", "height", "32px"],
  ["window bar buttons", "", ".windowBar > button", "width", "38px"],
  ["frame under the bar", "", ".app", "min-height", "=max(608px, 100vh - 32px)"],
  ["header 3.15rem under the bar", "", ".app > header", "height", "3.15rem"],
  ["no brand in the header under the bar", "", ".app > header .brand", "display", "none"],
  ["brand word", "w > 1150", ".app > header .brand span", "font-size", "1.18rem"],
  ["≤1150 brand word", "w <= 1150", ".app > header .brand span", "font-size", "1.05rem"],
  ["≤1150 brand emblem", "w <= 1150", ".app > header .brand img", "width", "1.65rem"],
  ["rail", "", ".app > nav", "width", "3.15rem"],
  ["rail padding", "", ".app > nav", "padding", "0.72rem 0.28rem"],
  ["rail buttons", "", ".app > nav button", "height", "2.5rem"],
  ["rooms icon stroke 2.4", "", ".app > nav > button:first-child svg", "stroke-width", "2.4px"],
  ["other icons 2.2", "", ".app > nav > button:nth-child(2) svg", "stroke-width", "2.2px"],
  ["account dock", "", ".accountDock", "bottom", "1.05rem"],
];

const selectedRail = ["selected rail button", "", ".app > nav button.selected", "background-color", { dark: "#51402f", light: "#ffedbd" }];

const homeRows = [
  ...frameRows,
  selectedRail,
  ["rooms view top under the bar", "", ".home", "top", "3.15rem"],
  ["header with the voice-module links", "w > 1230", "header.homeHeader", "gap", "0.9rem"],
  ["≤1230 links header gap", "w <= 1230 && w > 1070", "header.homeHeader", "gap", "0.9rem"],
  ["≤1230 links header left padding", "w <= 1230", "header.homeHeader", "padding-left", "1rem"],
  ["≤1230 links' icons hidden", "w <= 1230", ".pilotLinks svg", "display", "none"],
  ["≤1070 links header gap", "w <= 1070", "header.homeHeader", "gap", "0.72rem"],
  ["≤1070 filter gap", "w <= 1070", "header.homeHeader .topFilters", "gap", "0.44rem"],
  ["filter gap", "w > 1070", "header.homeHeader .topFilters", "gap", "0.55rem"],
  ["≤1150 first filter", "w <= 1150 && w > 1070", ".topFilters > :first-child", "max-width", "7rem"],
  ["≤1070 first filter", "w <= 1070", ".topFilters > :first-child", "max-width", "8rem"],
  ["voice-module button", "w > 1200", ".pilotButton", "margin-left", "0.3rem"],
  ["≤1200 voice-module button", "w <= 1200", ".pilotButton", "margin-left", "0px"],
  ["≤1200 voice-module button text", "w <= 1200", ".pilotButton", "font-size", "0.75rem"],
  ["header button", "w > 1150", ".app > header > button.headerAction", "padding", "0.55rem 1rem"],
  ["≤1150 header buttons", "w <= 1150", ".app > header > button.headerAction", "padding", "0px 0.58rem"],
  ["icons 2.2", "", ".topFilters button.round svg", "stroke-width", "2.2px"],
  ["card width", "", ".carousel > .room", "width", `=${CARD}`],
  ["card height under the bar", "", ".carousel > .room", "height", "=clamp(22rem, 61.5vh - 18px, 26.7rem)"],
  ["deck width", "", ".carousel", "width", `=2 * ${SPREAD} + 0.84 * ${CARD} + 5.5rem`],
  ["deck under the interest tabs", "h > 740", ".interestTabs + .carousel", "margin-top", "0.72rem"],
  ["≤740 deck under the interest tabs", "h <= 740", ".interestTabs + .carousel", "margin-top", "0.42rem"],
  ["interest tabs", "h > 750", ".interestTabs", "margin-top", "0px"],
  ["≤750 under the bar: interest tabs", "h <= 750", ".interestTabs", "margin-top", "0.22rem"],
  ["card faces", "h > 750", ".carousel > .room .faces", "height", "7.8rem"],
  ["≤750/≤700 under the bar: card faces", "h <= 750", ".carousel > .room .faces", "height", "6.92rem"],
  ["card intro", "h > 750", ".carousel > .room .intro", "padding-top", "0.55rem"],
  ["≤750 under the bar: intro", "h <= 750", ".carousel > .room .intro", "padding-top", "0.35rem"],
  ["≤750 under the bar: intro height", "h <= 750", ".carousel > .room .intro", "min-height", "3rem"],
  ["card intro title", "", ".carousel > .room .intro h3", "font-size", "1.02rem"],
  ["card intro description", "", ".carousel > .room .intro p", "font-size", "=caption"],
  ["card status", "", ".carousel > .room .status", "font-size", "=label"],
  ["card radius", "", ".carousel > .room", "border-top-left-radius", "1.83rem"],
  ["card join", "", ".carousel > .room .join", "height", "2.17rem"],
  ["two-player portraits", "", ".carousel > .room .count2 .portrait", "width", "5.25rem"],
  ["portrait isolates its rings", "", ".carousel > .room .portrait", "isolation", "isolate"],
  ["game tag", "", ".carousel > .room .tags > span", "border-top-left-radius", "0.46rem"],
  ["purpose chips", "w > 1120 && h > 700", ".carousel > .room .goalList > *", "padding", "0.18rem 0.5rem"],
  ["≤1120 purpose chips", "w <= 1120 && h > 700", ".carousel > .room .goalList > *", "padding", "0.13rem 0.35rem"],
  ["≤1120 purpose chip gap", "w <= 1120", ".carousel > .room .goalList", "gap", "0.21rem"],
  ["≤700 purpose chips", "h <= 700", ".carousel > .room .goalList > *", "padding", "0.14rem 0.35rem"],
  ["neighbour cards", "", ".flank .preview", "opacity", "0.5"],
  ["neighbour cards fade", "", ".flank .preview", "transition-duration", "0.16s"],
  ["deck arrows", "w > 1100", "button.neighbor svg", "width", "2.18rem"],
  ["≤1100 deck arrows", "w <= 1100", "button.neighbor svg", "width", "1.92rem"],
  ["deck dots", "", ".deckPosition .dot:not(.current)", "width", "0.34rem"],
  ["current dot", "", ".deckPosition .dot.current", "width", "1.13rem"],
  ["dots move", "", ".deckPosition .dot", "transition-property", "width, background"],
  ["dots move in 0.22 s", "", ".deckPosition .dot", "transition-duration", "0.22s, 0.22s"],
  ["dot colour", "", ".deckPosition .dot:not(.current)", "background-color", { dark: "#40343f", light: "#e7dee7" }],
  ["current dot colour", "", ".deckPosition .dot.current", "background-color", { dark: "#ffd772", light: "#875108" }],
  ["deck dots", "h > 750", ".deckPosition", "margin-top", "0.8rem"],
  ["≤750/≤700 under the bar: deck dots", "h <= 750", ".deckPosition", "margin-top", "0.36rem"],
  ["recent games", "h > 700", ".recent", "margin-top", "0.8rem"],
  ["≤700 under the bar: recent games", "h <= 700", ".recent", "margin-top", "0.25rem"],
  ["recent-game buttons", "", ".recentIcons > button", "width", "2.02rem"],
  ["safety notice text", "", ".safetyNotice", "font-size", "=label"],
  ["safety notice width", "", ".safetyNotice", "width", "=min(17rem, 30vw)"],
  ["safety notice corner", `!(${NARROW})`, ".safetyNotice", "bottom", "1.1rem"],
  ["safety notice corner", `!(${NARROW})`, ".safetyNotice", "right", "1.15rem"],
  ["≤740/≤1100 safety notice", NARROW, ".safetyNotice", "bottom", "0.6rem"],
  ["≤740/≤1100 safety notice", NARROW, ".safetyNotice", "right", "0.76rem"],
  ["≤740/≤1100 safety notice", NARROW, ".safetyNotice", "gap", "0.42rem"],
  ["≤740/≤1100 safety notice", NARROW, ".safetyNotice", "padding", "0.48rem 0.66rem"],
  ["≤740/≤1100 safety notice", NARROW, ".safetyNotice", "line-height", "=1.25 * label"],
  ["≤740/≤1100 safety notice icon", NARROW, ".safetyNotice > svg", "width", "1.16rem"],
  ["safety notice colours", "", ".safetyNotice", "background-color", { dark: "#251f28", light: "#fffdfc" }],
  ["safety notice icon", "", ".safetyNotice > svg", "color", { dark: "#ffd772", light: "#875108" }],
];

const tableRows = [
  ["table width", "", ".listings", "width", "=min(84vw, 65rem)"],
  ["table radius", "", ".listings", "border-top-left-radius", "1.3rem"],
  ["table cells", "w > 1100", ".listings td", "padding-left", "0.8rem"],
  ["≤1100 table cells", "w <= 1100", ".listings td", "padding-left", "0.42rem"],
  ["row actions", "w > 1100", ".rowActions button.gold", "font-size", "=label"],
  ["≤1100 row actions", "w <= 1100", ".rowActions button.gold", "font-size", "=caption"],
  ["≤1100 first row action", "w <= 1100", ".rowActions button:first-child", "padding", "0.52rem 0.46rem"],
  ["≤1120 fourth column", "w <= 1120", ".listings th:nth-child(4)", "@shareOfTable", "13%"],
  ["head row", "", ".listings th", "background-color", { dark: "#302932", light: "#f0e9ee" }],
];

const socialRows = [
  ...frameRows,
  selectedRail,
  ["messaging top under the bar", "", ".social", "top", "3.35rem"],
  ["messaging bottom", "", ".social", "bottom", "1.55rem"],
  ["messaging right", "w > 1100", ".social", "right", "1.35rem"],
  ["≤1100 messaging right", "w <= 1100", ".social", "right", "0.88rem"],
  ["messaging panels", "w > 1100", ".social", "gap", "1rem"],
  ["≤1100 messaging panels", "w <= 1100", ".social", "gap", "0.75rem"],
  ["thread panel", "", ".social .thread", "padding", "1rem"],
  ["panels radius", "", ".social .directory", "border-top-left-radius", "1.65rem"],
  ["thread header", "w > 1150", ".thread .topic", "gap", "0.7rem"],
  ["≤1150 thread header", "w <= 1150", ".thread .topic", "gap", "0.45rem"],
  ["selected thread", "", ".social .threads > button.selected", "background-color", { dark: "#493832", light: "#ffedbd" }],
  ["selected thread name", "", ".social .threads > button.selected b", "color", { dark: "#ffd772", light: "#875108" }],
  ["message avatar", "", ".line .portrait", "width", "1.88rem"],
  ["message avatar", "", ".line .portrait", "height", "1.88rem"],
  ["avatar level with the bubble's bottom", "", ".line:not(.mine) .portrait", "@bottomToNext", "0px"],
  ["bubble", "", ".line:not(.mine) .bubble", "padding", "0.48rem 0.78rem"],
  ["bubble width", "", ".line:not(.mine) .bubble", "max-width", "77%"],
  ["bubble sharp corner", "", ".line:not(.mine) .bubble", "border-bottom-left-radius", "0.22rem"],
  ["bubble", "", ".line:not(.mine) .bubble", "background-color", { dark: "#302932", light: "#f0e9ee" }],
  ["message time", "", ".line time", "font-size", "0.63rem"],
];

const messagesRows = [
  ...socialRows,
  ["thread rows' pictures", "", ".social .threads .portrait", "width", "2.57rem"],
  ["own bubble", "", ".line.mine .bubble", "background-color", { dark: "#58412f", light: "#ffedbd" }],
  ["own bubble sharp corner", "", ".line.mine .bubble", "border-bottom-right-radius", "0.22rem"],
];

const groupsRows = [
  ...socialRows,
  ["group badge", "", ".social .threads .groupBadge", "width", "2.57rem"],
  ["group badge square", "", ".social .threads .groupBadge", "border-top-left-radius", "0.92rem"],
  ["group badge icon", "", ".social .threads .groupBadge svg", "width", "1.09rem"],
  ["amber badge", "", ".groupBadge.amber", "background-color", "#745533"],
  ["amber badge", "", ".groupBadge.amber", "color", "#ffde8f"],
  ["member faces overlap", "", ".thread .members .portrait", "margin-left", "-0.46rem"],
  ["member faces edge", "", ".thread .members .portrait", "border-top-width", "0.15rem"],
  ["member faces edge colour", "", ".thread .members .portrait", "border-top-color", { dark: "#251f28", light: "#fffdfc" }],
  ["member faces picture", "", ".thread .members .portrait img", "width", "1.88rem"],
  ["member faces lift with the buttons", "", ".thread .members .portrait", "transition-duration", "0.12s, 0.12s, 0.12s"],
  ["thread header round buttons", "", ".thread .topic .round", "width", "1.92rem"],
  ["sender name", "", ".line b", "font-size", "0.73rem"],
  ["≤1150 voice channel buttons", "w <= 1150", ".voiceChannel button", "font-size", "=label"],
];

const COMPACT = "h <= 860 || aspect >= 1.7";
const editorRows = [
  ["profile editor", "", "dialog.editorDialog", "width", "=min(54rem, 94vw)"],
  ["profile editor", `!(${COMPACT})`, "dialog.editorDialog > section", "padding-top", "1.35rem"],
  ["≤860 compact editor", COMPACT, "dialog.editorDialog > section", "padding-top", "0.95rem"],
  ["≤860 compact editor", COMPACT, "dialog.editorDialog > section", "gap", "0.45rem"],
  ["≤860 compact editor", COMPACT, "dialog.editorDialog > section", "max-height", "94vh"],
  ["editor sections", `!(${COMPACT})`, ".editor", "gap", "0.78rem"],
  ["≤860 editor sections", COMPACT, ".editor", "gap", "0.45rem"],
  ["editor columns", `!(${COMPACT})`, ".editFields", "gap", "1.3rem"],
  ["≤860 editor inner gaps", COMPACT, ".editFields", "gap", "0.5rem"],
  ["identity picture", `!(${COMPACT})`, ".editor .identity img", "width", "3.4rem"],
  ["≤860 identity picture", COMPACT, ".editor .identity img", "width", "2.75rem"],
  ["≤860 pick buttons", COMPACT, ".editor .choices button", "padding-top", "0.27rem"],
  ["≤860 text box", COMPACT, ".editor textarea", "height", "4.1rem"],
  ["≤860 text box", COMPACT, ".editor textarea", "min-height", "3.6rem"],
  ["pick lists", "", ".editor .choices", "max-height", "20rem"],
];

const lobbyRows = [
  ...frameRows,
  ["lobby", "", ".lobby", "top", "3.35rem"],
  ["lobby", "h > 760", ".lobby", "bottom", "1.3rem"],
  ["≤760 lobby", "h <= 760", ".lobby", "bottom", "1rem"],
  ["lobby", "", ".lobby", "left", "5.14rem"],
  ["lobby side column", "", ".lobby", "gap", "1.05rem"],
  ["room header fold", "w > 1250", "header.roomHeader .fold", "padding", "0.55rem 1rem"],
  ["≤1250 fold", "w <= 1250", "header.roomHeader .fold", "padding", "0px 0.58rem"],
  ["≤1250 fold text", "w <= 1250", "header.roomHeader .fold", "font-size", "=label"],
  ["≤1250 room title under the bar", "w <= 1250", "header.roomHeader .roomTitle", "max-width", "=50vw - 12rem"],
  ["faces", "", ".lobby .portrait", "width", "=min(10.3vw, 6.2rem)"],
  ["faces isolate their rings", "", ".lobby .portrait", "isolation", "isolate"],
  ["names", "", ".lobby .personLabel", "font-size", "0.86rem"],
  ["lobby names", "w > 1150", ".lobby .personLabel .truncate", "max-width", "none"],
  ["≤1150 lobby names", "w <= 1150", ".lobby .personLabel .truncate", "max-width", "7.3rem"],
  ["≤1100 faces without side padding", "w <= 1100", ".lobby .faces", "padding-left", "0px"],
  ["faces row", "aspect > 1.5", ".lobby .faces", "flex-wrap", "nowrap"],
  ["3:2 faces wrap", "aspect <= 1.5", ".lobby .faces", "flex-wrap", "wrap"],
  ["3:2 faces centred", "aspect <= 1.5", ".lobby .faces", "justify-content", "center"],
  ["level tag", "", ".lobby .levelTag", "font-size", "0.68rem"],
  ["level tag", "h > 720", ".lobby .levelTag", "margin-top", "0.3rem"],
  ["≤720 tags under the faces", "h <= 720", ".lobby .levelTag", "margin-top", "0px"],
  ["level tag", "", ".lobby .levelTag", "background-color", { dark: "#332938", light: "#f4edf3" }],
  ["controls", "", ".lobby .controls button", "height", "2.26rem"],
  ["chat", "", ".lobby .chat", "border-top-left-radius", "1.22rem"],
  ["chat form", "", ".lobby .chat form", "height", "2rem"],
  ["vote panel", "h > 760", ".votes", "gap", "0.5rem"],
  ["≤760 vote panel", "h <= 760", ".votes", "gap", "0.12rem"],
  ["≤760 vote panel", "h <= 760", ".votes", "padding", "0.6rem 0.68rem"],
  ["vote rows", "h > 760", ".votes .gameRow:not(.missing)", "height", "1.46rem"],
  ["≤760 vote rows", "h <= 760", ".votes .gameRow:not(.missing)", "height", "1.38rem"],
  ["≤760 section titles", "h <= 760", ".votes .sectionTitle", "height", "1.72rem"],
  ["≤760 section titles", "h <= 760", ".votes .sectionTitle", "margin", "0.21rem 0px 0.14rem"],
  ["vote radio", "", '.gameRow input[type="radio"]', "width", "0.8rem"],
  ["vote rows radius", "", ".votes .gameRow", "border-top-left-radius", "0.56rem"],
];

const inCallRows = [
  ["in-call bar", "", ".activeCall", "height", "2.72rem"],
  ["in-call bar", "", ".activeCall", "bottom", "1.05rem"],
  ["hang-up", "", ".activeCall button.pink", "width", "2.14rem"],
  ["deck under the tabs with the in-call bar", "", ".interestTabs + .carousel", "margin-top", "0.45rem"],
  ["card with the bar and the in-call bar", "", ".carousel > .room", "height", "=clamp(21.5rem, 100vh - 16rem - 24px, 26.7rem)"],
];

before(async () => {
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  program = await launch(process.env.MORVAST_PROGRAM, { display: display.display });
  page = await openWelcomedPage(program, { age: 30, gender: "male" });
  actions = pageActions(page);
  await actions.until("!!document.querySelector('.carousel > article.room')", "the rooms feed", 30000);
  const win = programWindow({ display: display.display, page, shots });
  window = { display: display.display, id: win.id, page, screenshot: win.screenshot };
});

after(async () => {
  page?.close();
  await program?.stop();
  display?.stop();
});

const nav = (label) => actions.click(`.app > nav button[aria-label="${label}"]`);

test("the main page's views hold their style table at every size", async () => {
  const states = [
    { name: "rooms", enter: async () => {}, rows: homeRows },
    {
      name: "table",
      enter: () => actions.click('.viewSwitch button[aria-pressed="false"]').then(() => actions.present(".listings .rowActions button")),
      rows: tableRows,
    },
    {
      name: "messages",
      enter: async () => {
        await actions.click('.viewSwitch button[aria-pressed="false"]');
        await actions.present(".carousel > article.room");
        await nav("Личные сообщения");
        await actions.present(".social .line:not(.mine) .portrait");
        await actions.fill('.compose input[type="text"]', "Привет!");
        await actions.click('.compose button[type="submit"]');
        await actions.present(".social .line.mine");
      },
      rows: messagesRows,
    },
    {
      name: "groups",
      enter: async () => {
        await nav("Группы");
        await actions.present(".thread .members .portrait");
      },
      rows: groupsRows,
    },
    {
      name: "profile editor",
      enter: async () => {
        await actions.click(".accountMenu button.account");
        await actions.clickText(".accountOptions button", "Профиль");
        await actions.present("dialog.editorDialog .editor .identity img");
      },
      rows: editorRows,
    },
    {
      name: "room",
      enter: async () => {
        await actions.click('dialog[open] button[aria-label="Закрыть"]');
        await actions.absent("dialog[open]");
        await nav("Комнаты");
        await actions.click(".carousel > article.room button.join");
        await actions.present(".lobby .faces .portrait");
      },
      rows: lobbyRows,
    },
    {
      name: "rooms beside the in-call bar",
      enter: async () => {
        await actions.click("header.roomHeader button.fold");
        await actions.present(".activeCall ~ .home .carousel");
      },
      rows: inCallRows,
    },
    {
      name: "messages beside the in-call bar",
      enter: async () => {
        await nav("Личные сообщения");
        await actions.present(".activeCall ~ .social .line");
      },
      rows: [["in-call bar lifts the messaging", "", ".social", "bottom", "4.5rem"]],
    },
  ];
  const failures = await measureTable({ window, page, setTheme: actions.setTheme, states });
  assert.ok(failures.length === 0, `${failures.length} rows do not hold:\n${failures.join("\n")}`);
});

test("pictures of a room, the rooms and the messages at the default and the smallest window", async () => {
  await actions.click(".activeCall button.plain:first-child");
  await actions.present(".lobby .faces .portrait");
  await picturesAt(window, "room");
  await actions.click(".lobby .controls button.coral");
  await actions.present(".carousel > article.room");
  await actions.absent(".activeCall");
  await picturesAt(window, "rooms");
  await nav("Личные сообщения");
  await actions.present(".social .line");
  await picturesAt(window, "messages");
});
