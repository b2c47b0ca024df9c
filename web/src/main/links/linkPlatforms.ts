import { steamCommunityHost, steamStoreHost } from "../platform/deploymentSettings";

export interface LinkPlatform {
  name: string;
  hosts: readonly string[];
  path: string;
}

const steamQuery =
  "l=[a-z_-]{2,24}|cc=[a-z]{2}|snr=[a-z0-9_-]{1,128}|utm_(?:source|medium|campaign|term|content)=[a-z0-9_+-]{1,80}|curator_clanid=[0-9]{1,20}";

/** Sites whose direct links to a profile, post, channel or game may be sent; names stay untranslated unless Russian. */
export const linkPlatforms: readonly LinkPlatform[] = [
  {
    name: "Steam",
    hosts: [steamStoreHost],
    path: `(?:app|sub|bundle)/[0-9]+(?:/[a-z0-9_-]+)?(?:/?\\?(?:${steamQuery})(?:&(?:${steamQuery})){0,7})?`,
  },
  { name: "Steam", hosts: ["s.team"], path: "a/[0-9]+" },
  {
    name: "Steam",
    hosts: [steamCommunityHost, `www.${steamCommunityHost}`],
    path: "(?:id|groups|games)/[a-z0-9_-]+|profiles/[0-9]{17}|app/[0-9]+",
  },
  { name: "Telegram", hosts: ["t.me", "telegram.me"], path: "[a-z][a-z0-9_]*(?:/[0-9]+)?" },
  {
    name: "Instagram",
    hosts: ["instagram.com", "www.instagram.com"],
    path: "[a-z0-9_]+(?:\\.[a-z0-9_]+)*|(?:p|reel|reels|tv)/[a-z0-9_-]+",
  },
  { name: "TikTok", hosts: ["tiktok.com", "www.tiktok.com"], path: "@[a-z0-9_]+(?:\\.[a-z0-9_]+)*(?:/(?:video|photo)/[0-9]+)?" },
  { name: "WeChat", hosts: ["weixin.qq.com"], path: "r/[a-z0-9_-]+" },
  { name: "WeChat", hosts: ["mp.weixin.qq.com"], path: "s/[a-z0-9_-]+" },
  {
    name: "YouTube",
    hosts: ["youtube.com", "www.youtube.com", "m.youtube.com"],
    path: "watch\\?v=[a-z0-9_-]+|@[a-z0-9_.-]+|(?:channel|c|user|shorts|live)/[a-z0-9_-]+",
  },
  { name: "YouTube", hosts: ["youtu.be"], path: "[a-z0-9_-]+" },
  { name: "Discord", hosts: ["discord.com", "www.discord.com"], path: "(?:users/[0-9]+|invite/[a-z0-9_-]+)" },
  { name: "Discord", hosts: ["discord.gg"], path: "[a-z0-9_-]+" },
  { name: "Twitch", hosts: ["twitch.tv", "www.twitch.tv"], path: "[a-z0-9_]+(?:/clip/[a-z0-9_-]+)?|videos/[0-9]+" },
  { name: "X", hosts: ["x.com", "www.x.com", "twitter.com", "www.twitter.com"], path: "[a-z0-9_]+(?:/status/[0-9]+)?" },
  {
    name: "Facebook",
    hosts: ["facebook.com", "www.facebook.com", "m.facebook.com"],
    path: "[a-z0-9_]+(?:\\.[a-z0-9_]+)*(?:/posts/[a-z0-9_-]+)?|(?:groups|reel)/[a-z0-9_-]+|profile\\.php\\?id=[0-9]+",
  },
  { name: "Одноклассники", hosts: ["ok.ru", "www.ok.ru"], path: "(?:profile|group|video)/[0-9]+|[a-z0-9_-]+" },
  {
    name: "Reddit",
    hosts: ["reddit.com", "www.reddit.com"],
    path: "(?:u|user|r)/[a-z0-9_-]+(?:/comments/[a-z0-9_-]+(?:/[a-z0-9_-]+)?)?",
  },
  { name: "WhatsApp", hosts: ["whatsapp.com", "www.whatsapp.com"], path: "channel/[a-z0-9_-]+" },
  { name: "WhatsApp", hosts: ["chat.whatsapp.com"], path: "[a-z0-9_-]+" },
  { name: "KakaoTalk", hosts: ["open.kakao.com"], path: "o/[a-z0-9_-]+" },
  { name: "KakaoTalk", hosts: ["pf.kakao.com"], path: "_[a-z0-9_-]+(?:/chat|/[0-9]+)?" },
  {
    name: "Naver Café",
    hosts: ["cafe.naver.com", "m.cafe.naver.com"],
    path: "[a-z0-9_-]+(?:/[0-9]+)?|ca-fe/cafes/[0-9]+(?:/articles/[0-9]+)?",
  },
  {
    name: "Naver Blog",
    hosts: ["blog.naver.com", "m.blog.naver.com"],
    path: "[a-z0-9_-]+(?:/[0-9]+)?|postview\\.naver\\?blogid=[a-z0-9_-]+&logno=[0-9]+",
  },
  { name: "CHZZK", hosts: ["chzzk.naver.com"], path: "(?:live/)?[a-f0-9]{32}|video/[0-9]+|clips/[a-z0-9_-]+" },
  { name: "BAND", hosts: ["band.us", "www.band.us"], path: "band/[0-9]+(?:/post/[0-9]+)?|@[a-z0-9_-]+" },
  {
    name: "Weverse",
    hosts: ["weverse.io"],
    path: "[a-z0-9_-]+(?:/(?:feed|artist|live|media|notice|post|profile)(?:/[a-z0-9_-]+)?)?",
  },
  { name: "LINE", hosts: ["line.me"], path: "r/ti/p/@[a-z0-9_-]+|ti/p/[~@]?[a-z0-9_-]+|ti/g/[a-z0-9_-]+" },
  { name: "Bilibili", hosts: ["www.bilibili.com", "bilibili.com"], path: "video/(?:bv[a-z0-9]+|av[0-9]+)|read/cv[0-9]+" },
  { name: "Bilibili", hosts: ["space.bilibili.com"], path: "[0-9]+(?:/video)?" },
  { name: "Weibo", hosts: ["weibo.com", "www.weibo.com"], path: "u/[0-9]+|[0-9]+/[a-z0-9_-]+" },
  { name: "Douyin", hosts: ["www.douyin.com", "douyin.com"], path: "user/[a-z0-9_-]+|video/[0-9]+" },
  {
    name: "RedNote",
    hosts: ["www.xiaohongshu.com", "www.rednote.com"],
    path: "(?:user/profile|explore|discovery/item)/[a-f0-9]{24}",
  },
  {
    name: "Threads",
    hosts: ["threads.net", "www.threads.net", "threads.com", "www.threads.com"],
    path: "@[a-z0-9_]+(?:\\.[a-z0-9_]+)*(?:/post/[a-z0-9_-]+)?",
  },
  {
    name: "Bluesky",
    hosts: ["bsky.app"],
    path: "profile/(?:[a-z0-9-]+(?:\\.[a-z0-9-]+)+|did:plc:[a-z0-9]+)(?:/post/[a-z0-9]+)?",
  },
  {
    name: "ВКонтакте",
    hosts: ["vk.com", "www.vk.com", "m.vk.com", "vk.ru", "www.vk.ru"],
    path: "[a-z0-9_-]+(?:\\.[a-z0-9_-]+)*",
  },
];

/** Host name → test of the whole path (one trailing slash allowed). A Map, so no inherited name is a host. */
export const hostPaths: ReadonlyMap<string, RegExp> = new Map(
  linkPlatforms.flatMap((platform) => {
    const test = new RegExp(`^/(?:${platform.path})/?$`);
    return platform.hosts.map((host) => [host.toLowerCase(), test] as const);
  }),
);

/** Platform name → its hosts, merged by name in order of first appearance. */
export const platformHosts: ReadonlyMap<string, readonly string[]> = linkPlatforms.reduce((merged, platform) => {
  merged.set(platform.name, [...(merged.get(platform.name) ?? []), ...platform.hosts]);
  return merged;
}, new Map<string, string[]>());

/** The example game link shown beside the store entry. */
export const gameLinkExample = `${steamStoreHost}/app/648800/`;
