// The service's JSON routes as the route tests call them: a POST with a JSON body, answered with the
// status, the parsed JSON and the headers; `rooms` posts a player's action with the welcome fields
// and, given a seat's grant, its key and uid.
export function routeClient(service) {
  const post = async (route, body) => {
    const response = await fetch(service.endpoint + route, { method: "POST", body: JSON.stringify(body) });
    return { status: response.status, json: await response.json(), headers: response.headers };
  };
  const rooms = (player, action, fields = {}, grant) =>
    post("/rooms", { age: 30, gender: "other", ...fields, action, code: player.code, name: player.name, ...(grant ? { key: grant.key, uid: grant.uid } : {}) });
  return { post, rooms };
}
