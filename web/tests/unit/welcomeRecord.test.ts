import { describe, expect, it } from "vitest";
import {
  AGE_ERROR,
  GENDER_ERROR,
  checkWelcomeForm,
  parseWelcomeRecord,
  welcomeRecordText,
} from "../../src/main/welcome/welcomeRecord";

describe("parseWelcomeRecord", () => {
  it.each([
    ["absent", null, null],
    ["empty", "", null],
    ["null", "null", null],
    ["array", "[]", null],
    ["number", "25", null],
    ["not JSON", "{age:25", null],
    ["age as text", '{"age":"25","gender":"male"}', null],
    ["age 17", '{"age":17,"gender":"male"}', null],
    ["age 100", '{"age":100,"gender":"male"}', null],
    ["age 20.5", '{"age":20.5,"gender":"male"}', null],
    ["bad gender", '{"age":30,"gender":"robot"}', null],
    ["gender missing", '{"age":30}', null],
    ["age 18", '{"age":18,"gender":"female"}', { age: 18, gender: "female" }],
    ["age 99", '{"age":99,"gender":"private"}', { age: 99, gender: "private" }],
    ["extra member", '{"age":40,"gender":"other","x":1}', { age: 40, gender: "other" }],
  ])("%s", (_, text, expected) => {
    expect(parseWelcomeRecord(text)).toEqual(expected);
  });
});

describe("checkWelcomeForm", () => {
  it.each([
    ["18", "male", { age: 18, gender: "male" }],
    ["99", "female", { age: 99, gender: "female" }],
    ["025", "other", { age: 25, gender: "other" }],
    ["17", "male", { error: AGE_ERROR }],
    ["100", "male", { error: AGE_ERROR }],
    ["0", "male", { error: AGE_ERROR }],
    ["20.5", "male", { error: AGE_ERROR }],
    ["", "male", { error: AGE_ERROR }],
    ["abc", "male", { error: AGE_ERROR }],
    ["30", "", { error: GENDER_ERROR }],
    ["30", "robot", { error: GENDER_ERROR }],
  ])("age %j, gender %j", (age, gender, expected) => {
    expect(checkWelcomeForm(age, gender)).toEqual(expected);
  });

  it("checks the age before the gender", () => {
    expect(checkWelcomeForm("12", "")).toEqual({ error: AGE_ERROR });
  });
});

it("writes exactly age then gender, the age as a number", () => {
  expect(welcomeRecordText({ age: 25, gender: "male" })).toBe('{"age":25,"gender":"male"}');
});
