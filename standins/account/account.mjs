#!/usr/bin/env node
// Runs the account-service stand-in until interrupted and prints its base address, so a
// shell can be started with CORVANE_ACCOUNT_URL pointing at it.
import { parseArgs } from "node:util";
import { startAccountService } from "./server.mjs";

const { values } = parseArgs({
  options: {
    port: { type: "string", default: "0" },
    email: { type: "string", default: "ada@example.test" },
    "user-id": { type: "string", default: "user-1" },
  },
});

const service = await startAccountService({
  port: Number(values.port),
  user: { id: values["user-id"], email: values.email },
});
process.stdout.write(`${service.url}\n`);
const stop = () => service.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
